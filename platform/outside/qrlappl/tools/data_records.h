// The data objects' records of jorpack: a `data` block's fields made into the stored record
// through the data object library (DBINITIALIZE, DBCOLADD, the accessors, DBWRITE), and read
// back (DBREAD and the accessors), on a screen of jorpack's own.
#pragma once

#include "platform/outside/qrlappl/application_text.h"
#include "qrlhost/container.h"

namespace merok::qrlappl {

class GridRecordCodec final : public DataRecordCodec {
public:
    // Needs the container library started; the records pass through a temporary container.
    GridRecordCodec();
    ~GridRecordCodec() override;
    GridRecordCodec(const GridRecordCodec&) = delete;
    GridRecordCodec& operator=(const GridRecordCodec&) = delete;

    Bytes Build(const ObjectImage& object, const Fields& fields) const override;
    bool Describe(const ObjectImage& object, Fields* fields) const override;

private:
    ContainerHandle scratch_ = nullptr;
};

}  // namespace merok::qrlappl

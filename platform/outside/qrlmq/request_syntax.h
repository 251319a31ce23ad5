// The request grammar (docs/query-engine.md): cell texts of a request matrix parsed into the
// tree of request_tree.h. Every function throws RequestError on text it does not accept.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/outside/qrlmq/qrlmq.h"
#include "platform/outside/qrlmq/request_tree.h"

namespace merok::qrlmq {

// The engine's status codes, named in qrlmq.h.
enum Status : std::uint16_t {
    kStatusOk = 0,
    kStatusBadArgument = kQrlMqBadArgument,
    kStatusUnknownRequest = kQrlMqUnknownRequest,
    kStatusSyntax = kQrlMqSyntax,
    kStatusUnknownModel = kQrlMqUnknownModel,
    kStatusConnect = kQrlMqConnect,
    kStatusCredentials = kQrlMqCredentials,
    kStatusDatabase = kQrlMqDatabase,
    kStatusVendorRefused = kQrlMqVendorRefused,
    kStatusUnsupported = kQrlMqUnsupported,
    kStatusRowGone = kQrlMqRowGone,
    kStatusRowAmbiguous = kQrlMqRowAmbiguous,
    kStatusMatrix = kQrlMqMatrix,
    kStatusFile = kQrlMqFile,
};

class RequestError : public std::runtime_error {
public:
    RequestError(std::uint16_t status, const std::string& what)
        : std::runtime_error(what), status_(status) {}
    std::uint16_t status() const { return status_; }

private:
    std::uint16_t status_;
};

// The cells of a request, counted from 1; cells beyond the size are empty.
class Grid {
public:
    virtual ~Grid() = default;
    virtual int Rows() const = 0;
    virtual int Columns() const = 0;
    virtual Cell At(int row, int column) const = 0;
};

bool EqualsNoCase(std::string_view a, std::string_view b);
std::string Upper(std::string_view text);

// A cell holding one name: "{...}" is the whole text between the first "{" and the last
// "}"; otherwise identifiers separated by ".", each bare or braced ("}}" in braces is "}").
Name ParseNameCell(std::string_view text);
// An identifier acceptable as a column name, alias or label.
bool IsIdentifier(std::string_view text);

// A criterion: optional operator, then a literal. In edit cells a bare NULL is null; in
// query criteria every text is a value.
Condition ParseCriterion(std::string_view text, bool edit_value);
// A typed cell as a value (dates as ISO texts); a text cell through ParseCriterion.
Value CellValue(const Cell& cell, bool edit_value);

std::unique_ptr<Expr> ParseFormula(std::string_view text);
// The ColumnDataType of a formula's value: 2 text, 3 number, 4 integer, 1 unknown.
int FormulaType(const Expr& e);
bool FormulaNames(const Expr& e, std::string_view column);

void ParseAttributes(std::string_view text, Column& column);
Join ParseJoin(std::string_view text);

SelectTree ParseSelect(const Grid& request);
EditTree ParseEdit(const Grid& request);

// Days from 30 December 1899 as ISO texts and back.
std::string DateText(double serial, int kind);  // kind 5 date, 6 time, 7 date and time
bool ParseDateText(std::string_view text, int kind, double& serial);

}  // namespace merok::qrlmq

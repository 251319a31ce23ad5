// A test task of its own with "MEM " and "SAM " started, stopped again at the end.
#pragma once

#include "platform/kernel/task.h"
#include "zas.h"

#include <gtest/gtest.h>
#include <atomic>

namespace servicetest {

inline merok::kernel::HTASK NextTask() {
    static std::atomic<merok::kernel::HTASK> next{100};
    return next++;
}

class TaskTest : public ::testing::Test {
protected:
    TaskTest() : task_(NextTask()) {
        mem_ = ZASSERVICEINIT(merok::zas::kMem);
        sam_ = ZASSERVICEINIT(merok::zas::kSam);
    }
    ~TaskTest() override {
        ZASSERVICETERM(merok::zas::kSam);
        ZASSERVICETERM(merok::zas::kMem);
    }
    merok::kernel::TaskContext task_;
    ServiceObject* mem_;
    ServiceObject* sam_;
};

}  // namespace servicetest

/*
 * Checks what InstallFloatTrap does with SIGFPE in two settings. Signals raised by the program
 * itself are reported in a message box and execution goes on, while one queued with a fault's
 * sub-code ends the process with exit code 1. The signal action is process-wide, so the first test
 * restores the default at its end.
 */
#include <gtest/gtest.h>

#include <fenv.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "manager/program.h"
#include "testkit/desktop.h"

namespace {

using namespace merok;


TEST(JorFloatTrap, ExceptionsStayMaskedAndARaisedTrapIsReported) {
    testkit::Desktop desktop;
    desktop.ShowMessageBoxesAsDialogs(false);
    ASSERT_TRUE(manager::InstallFloatTrap());
    EXPECT_EQ(fegetexcept(), 0);
    // Volatile keeps the compiler from folding the division, so it runs with the floating-point
    // state the trap left.
    volatile double zero = 0.0;
    volatile double quotient = 1.0 / zero;  // no signal: masked
    EXPECT_GT(quotient, 1e308);
    EXPECT_TRUE(desktop.MessageBoxesShown().empty());
    std::raise(SIGFPE);
    std::raise(SIGFPE);  // still installed
    ASSERT_EQ(desktop.MessageBoxesShown().size(), 2u);
    EXPECT_EQ(desktop.MessageBoxesShown()[0].rfind("Internal Float Exception.: Floating Point "
                                                   "Exception, Please Report\nCode: 8, subCode: ",
                                                   0),
              0u);
    std::signal(SIGFPE, SIG_DFL);
}

TEST(JorFloatTrapDeathTest, AFaultingInstructionEndsTheProgramWithALine) {
    EXPECT_EXIT(
        {
            manager::InstallFloatTrap();
            // As the kernel reports a division by zero (the sub-code of a fault).
            siginfo_t info{};
            info.si_signo = SIGFPE;
            info.si_code = FPE_INTDIV;
            ::syscall(SYS_rt_sigqueueinfo, ::getpid(), SIGFPE, &info);
        },
        ::testing::ExitedWithCode(1), "Floating Point Exception");
}

}  // namespace

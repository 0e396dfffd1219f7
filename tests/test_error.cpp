/*
 * Checks the line printed for the current error and the state that a raise leaves behind. The
 * globals errorCode and errorInfo carry the result: a raise sets them, EXPECT_THROW swallows the
 * exception, and reportUncaughtException then prints from the globals alone. For that reason the
 * tests set both first, or a value left by an earlier test would show.
 */
#include <gtest/gtest.h>

#include "error.h"

namespace {

struct ReportCase {
    const char* what;
    // Printed as four bytes, highest first: 0x455252 is 00 45 52 52, and the 0 byte comes out as
    // the blank before ERR.
    std::int32_t code;
    const char* earlierInfo;  // set by an earlier raise with a text
    const char* info;         // null: the code alone
    const char* expected;
};

const ReportCase reportCases[] = {
    {"three letters have a leading blank", 0x455252, nullptr, "Failed to open muimaster.library",
     "EXCEPTION: \" ERR\"; Failed to open muimaster.library.\n"},
    {"four letters have none", 0x46494C45, nullptr, "cFile(); open", "EXCEPTION: \"FILE\"; cFile(); open.\n"},
    {"a byte below 32 is a blank", 0x41014243, nullptr, "x", "EXCEPTION: \"A BC\"; x.\n"},
    {"bytes of 128 and more are kept", static_cast<std::int32_t>(0xC4E9FF41u), nullptr, "y",
     "EXCEPTION: \"\xC4\xE9\xFF" "A\"; y.\n"},
    {"code alone, no information ever", 0x4D454D, nullptr, nullptr, "EXCEPTION: \" MEM\".\n"},
    {"code alone keeps an earlier text", 0x4D454D, "cGuiWindow.build(); failed to create GUI", nullptr,
     "EXCEPTION: \" MEM\"; cGuiWindow.build(); failed to create GUI.\n"},
};

TEST(ReportLine, RendersEachCodeAndInformation) {
    for (const ReportCase& c : reportCases) {
        SCOPED_TRACE(c.what);
        errorCode = 0;
        errorInfo = {};
        // The later raise with a code alone must replace this code but leave this text standing.
        if (c.earlierInfo) {
            EXPECT_THROW(raiseError(0x455055, c.earlierInfo), cException);
        }
        if (c.info) {
            EXPECT_THROW(raiseError(c.code, c.info), cException);
        } else {
            EXPECT_THROW(raiseError(c.code), cException);
        }
        testing::internal::CaptureStdout();
        reportUncaughtException();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
    }
}

TEST(ReportLine, WritesNothingForNoErrorOrACleanupRequest) {
    errorCode = 0;
    // With code 0 even a text that is present must not be printed.
    errorInfo = {"stale", 0};
    // One capture spans both reports, so the empty string at the end covers code 0 and code -1.
    testing::internal::CaptureStdout();
    reportUncaughtException();
    EXPECT_THROW(raiseCleanup(10), cException);
    EXPECT_EQ(errorCode, -1);
    EXPECT_EQ(errorInfo.value, 10);
    reportUncaughtException();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(CurrentError, FailingNewIsTheMemoryErrorWithTheCodeAlone) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's operator new ends the process instead of throwing";
#endif
    errorCode = 0;
    errorInfo = {"earlier", 0};
    bool caught = false;
    try {
        // More than any allocator gives.
        void* volatile kept = ::operator new(static_cast<std::size_t>(1) << 62);
        ::operator delete(kept);
    } catch (...) {
        // Called inside the handler, while the exception is still the current one.
        noteCaughtException();
        caught = true;
    }
    EXPECT_TRUE(caught);
    EXPECT_EQ(errorCode, ERR_MEM);
    EXPECT_STREQ(errorInfo.text, "earlier");
}

}  // namespace

// Recognition traces appear only when OCR_DEBUG is in the environment at load
// time (an empty value counts). The traced run happens in a child process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>

#include "ocr.h"
#include "ocr_internal.h"
#include "ocr_test_pictures.h"

namespace {

void recognise_small_grid() {
    TestPicture p = blank_picture(240, 240);
    draw_grid(p, 10, 10, 24, 1, 3);
    draw_bar(p, 10 + 12, 10 + 12, 8, 1);
    int out[81];
    ocr_recognize(p.px.data(), 240, 240, 1, out);
}

}  // namespace

TEST(OcrTrace, OnlyWithOcrDebugPresent) {
    if (std::getenv("OCR_TRACE_CHILD")) {  // the traced child: just run
        recognise_small_grid();
        return;
    }
    if (std::getenv("OCR_DEBUG")) GTEST_SKIP() << "the suite itself runs with OCR_DEBUG";
    testing::internal::CaptureStdout();
    recognise_small_grid();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    const std::string cmd = "OCR_DEBUG= OCR_TRACE_CHILD=1 /proc/" + std::to_string(getpid()) +
                            "/exe --gtest_filter=OcrTrace.OnlyWithOcrDebugPresent 2>/dev/null";
    FILE* child = popen(cmd.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, child)) > 0) text.append(buf, n);
    EXPECT_EQ(pclose(child), 0);
    // The polarity and the accepted outline are told, and every cell that
    // reaches the ink test is traced.
    EXPECT_NE(text.find("polarity: outline with "), std::string::npos);
    EXPECT_NE(text.find("outline ACCEPTED (9,9) (227,9) (227,227) (9,227), 16 of 16 inner lines"), std::string::npos);
    EXPECT_NE(text.find("\ncell r0 c0 -> "), std::string::npos);
    EXPECT_NE(text.find("\ncell r8 c8 -> REJECTED (raw "), std::string::npos);
}

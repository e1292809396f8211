#include "core/text/utf8.h"

#include <gtest/gtest.h>

namespace tarvek::core {
namespace {

TEST(DropByteOrderMark, DropsOneLeadingMarkOnly) {
    EXPECT_EQ(drop_byte_order_mark("\xEF\xBB\xBFname"), "name");
    EXPECT_EQ(drop_byte_order_mark("\xEF\xBB\xBF\xEF\xBB\xBFx"), "\xEF\xBB\xBFx");
    EXPECT_EQ(drop_byte_order_mark("a\xEF\xBB\xBF"), "a\xEF\xBB\xBF");
    EXPECT_EQ(drop_byte_order_mark("\xEF\xBB"), "\xEF\xBB");
    EXPECT_EQ(drop_byte_order_mark(""), "");
}

}  // namespace
}  // namespace tarvek::core

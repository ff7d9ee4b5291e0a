/*
 * Feeds the static TextInput as a keyboard would and reads it as a field would: Start opens it,
 * Take hands over and empties what has gathered, Stop closes it.
 */
#include "platform/input/text_input.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

class TextInputTest : public ::testing::Test {
 protected:
  // Stops even after a failed check, since the listening state is static.
  ~TextInputTest() override { TextInput::Stop(); }
};

TEST_F(TextInputTest, OnlyAListeningFieldGetsTextAndBackspacesRemoveWholeCharacters) {
  TextInput::FeedText("lost");
  TextInput::Start();
  EXPECT_TRUE(TextInput::Take().text.empty()) << "typed before the field listened";

  TextInput::FeedText("Ad");
  TextInput::FeedText("\xc3\xa9");  // é, two bytes
  // Removes both bytes of é from the pending text, leaving "Ad". It is used up there, so Take
  // reports no backspaces.
  TextInput::FeedBackspace();
  TextInput::FeedText("a");
  TextInput::Typed typed = TextInput::Take();
  EXPECT_EQ(typed.text, "Ada");
  EXPECT_EQ(typed.backspaces, 0);

  TextInput::FeedBackspace();  // nothing new: it removes from the field
  TextInput::FeedBackspace();
  typed = TextInput::Take();
  EXPECT_EQ(typed.text, "");
  EXPECT_EQ(typed.backspaces, 2);
  EXPECT_EQ(TextInput::Take().backspaces, 0) << "taken once";

  TextInput::FeedText("x");
  TextInput::Stop();
  EXPECT_FALSE(TextInput::Active());
  EXPECT_TRUE(TextInput::Take().text.empty()) << "stopping drops what was not taken";
}

}  // namespace
}  // namespace korvane

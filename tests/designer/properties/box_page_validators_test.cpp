// The checks of typed lengths and line counts, in inches and millimetres,
// and the label-flag words.
#include <gtest/gtest.h>

#include "designer/dimension_check.h"
#include "designer/properties/box_validators.h"
#include "forms/form_units.h"
#include "tests/designer/properties/properties_fixture.h"

namespace proptest {
namespace {

// Calls the validators and flag helpers directly, with no dialog open. The first three tests run
// tables whose rows hold a control id, the typed text and either the accepted value or the exact
// refusal message, mostly in pairs on both sides of a limit. A refusal puts up a message box, so
// its answer is queued before the call and the text is collected right after it. The remaining
// tests compare label flags and help topic numbers with fixed results.
class BoxPageValidators : public PropertiesTest {};

TEST_F(BoxPageValidators, LengthsAreCheckedAgainstLimitsInTheFormsUnit) {
  // Accepted values count hundredths of an inch or tenths of a millimetre: "24" gives 2400 and
  // "609.6" gives 6096, the same length. A limit itself is accepted, so 300 passes and 300.01
  // doesn't. Heights and indents must also fit 16 signed bits: 327.67 gives 32767, while -327.69
  // would be -32769, one too low. "4294967297" is 2^32 + 1; cut to 32 bits, its hundredths would
  // come out as 100, a believable one-inch width.
  const struct {
    int id;
    uint8_t unit;
    const char* text;
    // Whether a minus sign is allowed: "-1" becomes -100 for the top offset but is refused for the
    // width.
    bool negatives;
    int32_t value;        // when taken
    const char* message;  // when refused
  } cases[] = {
      {IDC_DES_Y, UNIT_INCH_100, "300", false, 30000, nullptr},
      {IDC_DES_Y, UNIT_INCH_100, "300.01", false, 0, "The Y coordinate setting must be less than 300.00 inches."},
      {IDC_DES_Y, UNIT_MM_10, "7620.1", false, 0, "The Y coordinate setting must be less than 7620.00 mm."},
      {IDC_DES_TOP, UNIT_INCH_100, "24", true, 2400, nullptr},
      {IDC_DES_TOP, UNIT_INCH_100, "24.01", true, 0, "The top position offset cannot exceed 24.00 inches."},
      {IDC_DES_TOP, UNIT_MM_10, "609.6", true, 6096, nullptr},
      {IDC_DES_TOP, UNIT_MM_10, "609.7", true, 0, "The top position offset cannot exceed 609.60 mm."},
      {IDC_DES_TOP, UNIT_INCH_100, "-1", true, -100, nullptr},
      {IDC_DES_WIDTH, UNIT_INCH_100, "0.39", false, 0, "The box width cannot be less than 0.40 inches."},
      {IDC_DES_WIDTH, UNIT_MM_10, "10", false, 0, "The box width cannot be less than 10.20 mm."},
      {IDC_DES_WIDTH, UNIT_MM_10, "10.2", false, 102, nullptr},
      {IDC_DES_WIDTH, UNIT_INCH_100, "-1", false, 0, "This number cannot be less than zero."},
      {IDC_DES_WIDTH, UNIT_INCH_100, "two", false, 0, "Cannot recognize this input as a number."},
      {IDC_DES_WIDTH, UNIT_INCH_100, "4294967297", false, 0, "Cannot recognize this input as a number."},
      {IDC_DES_HEIGHT, UNIT_INCH_100, "400", false, 0, "Cannot recognize this input as a number."},
      {IDC_DES_HEIGHT, UNIT_INCH_100, "327.67", false, 32767, nullptr},
      {IDC_DES_INDENT, UNIT_INCH_100, "-327.69", true, 0, "Cannot recognize this input as a number."},
      {IDC_DES_LABEL_WIDTH, UNIT_INCH_100, ".00", false, 0, "The label width must be greater than zero."},
      {IDC_DES_X, UNIT_INCH_100, "400", false, 40000, nullptr},  // placed through pixels, not stored in 16 bits
  };
  for (const auto& c : cases) {
    if (c.message) boxes.answer(IDOK);
    // No row expects -7, so a validator that reports success without storing a value fails the
    // comparison below.
    int32_t value = -7;
    const int taken = desValidateUnitValue(nullptr, c.id, c.text, value, c.unit, c.negatives);
    // Collected for accepted rows too, so that an unexpected message is reported against the row
    // that caused it.
    const std::vector<std::string> shown = Messages();
    if (c.message) {
      EXPECT_EQ(taken, 0) << c.id << " " << c.text;
      EXPECT_EQ(shown, std::vector<std::string>{c.message}) << c.id << " " << c.text;
    } else {
      EXPECT_EQ(taken, 1) << c.id << " " << c.text;
      EXPECT_EQ(value, c.value) << c.id << " " << c.text;
      EXPECT_TRUE(shown.empty()) << c.id << " " << c.text;
    }
  }
}

// 22 inches are 558.8 mm, so both units stop at the same length, and that length itself is still
// accepted.
TEST_F(BoxPageValidators, PageMeasuresStopAt22Inches) {
  const struct {
    int id;
    uint8_t unit;
    const char* text;
    const char* message;  // none: taken
  } cases[] = {
      {3567, UNIT_INCH_100, "22", nullptr},
      {3567, UNIT_INCH_100, "22.01", "Width cannot exceed 22.00 inches."},
      {3568, UNIT_MM_10, "558.8", nullptr},
      {3568, UNIT_MM_10, "559", "Height cannot exceed 558.80 mm."},
  };
  for (const auto& c : cases) {
    if (c.message) boxes.answer(IDOK);
    int32_t value = 0;
    // Only the verdict and the message are compared here; the converted value isn't looked at.
    EXPECT_EQ(desValidateDimension(app, c.id, c.text, value, c.unit, 96, 0), c.message ? 0 : 1) << c.text;
    EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.text;
  }
}

// The count is stored in a uint8_t, where 256 would wrap to 0, and 0 is how an unlimited maximum
// is stored. That is why a typed 0 is refused for the maximum but accepted for the minimum.
// 2147483647 still gets the "exceed 255" message, whereas 2147483648, one past the largest signed
// 32-bit number, gets the one about positive numbers. 4294967297 would wrap to 1 in 32 bits and
// must be refused as well.
TEST_F(BoxPageValidators, LineCountsNeverWrapIntoRange) {
  const struct {
    int id;
    const char* text;
    int value;            // when taken
    const char* message;  // when refused
  } cases[] = {
      {IDC_DES_MAX_LINES, "UNLIMITED", 0, nullptr},
      {IDC_DES_MAX_LINES, "Unlimited", 0, nullptr},
      {IDC_DES_MAX_LINES, "255", 255, nullptr},
      {IDC_DES_MIN_LINES, "255", 255, nullptr},
      {IDC_DES_MIN_LINES, "0", 0, nullptr},
      {IDC_DES_MAX_LINES, "256", 0, "The maximum number of lines cannot exceed 255, use unlimited."},
      {IDC_DES_MIN_LINES, "256", 0, "The minimum number of lines cannot exceed 255."},
      {IDC_DES_MAX_LINES, "0", 0, "The maximum number of lines must be greater than zero."},
      {IDC_DES_MIN_LINES, "-1", 0, "Cannot recognize this input as a number."},
      {IDC_DES_MIN_LINES, "unlimited", 0, "Cannot recognize this input as a number."},
      {IDC_DES_MIN_LINES, "2147483648", 0, "The minimum number of lines must be a positive number."},
      {IDC_DES_MAX_LINES, "2147483648", 0, "The maximum number of lines must be greater than zero."},
      {IDC_DES_MIN_LINES, "4294967297", 0, "The minimum number of lines must be a positive number."},
      {IDC_DES_MIN_LINES, "2147483647", 0, "The minimum number of lines cannot exceed 255."},
  };
  for (const auto& c : cases) {
    if (c.message) boxes.answer(IDOK);
    // Accepted rows expect 0 or 255, so a leftover 7 shows that nothing was stored.
    uint8_t value = 7;
    const int taken = desValidateLineCount(nullptr, c.id, c.text, value);
    const std::vector<std::string> shown = Messages();
    if (c.message) {
      EXPECT_EQ(taken, 0) << c.id << " " << c.text;
      EXPECT_EQ(shown, std::vector<std::string>{c.message}) << c.id << " " << c.text;
    } else {
      EXPECT_EQ(taken, 1) << c.id << " " << c.text;
      EXPECT_EQ(value, c.value) << c.id << " " << c.text;
    }
  }
}

TEST_F(BoxPageValidators, LabelFlagWords) {
  EXPECT_EQ(desLabelPositionFlags(0), 0x01);
  EXPECT_EQ(desLabelPositionFlags(3), 0x08);
  EXPECT_EQ(desLabelPositionFlags(4), 0);
  // The justification bit 0x40 has no effect on the position found.
  EXPECT_EQ(desLabelPositionIndex(0x08 | 0x40), 3);
  EXPECT_EQ(desLabelPositionIndex(0), -1);
  EXPECT_EQ(desLabelJustifyFlags(1, 0x08), 0x28);
  // The new justification replaces the old one: 0x20 is cleared and 0x40 set, while position bit
  // 0x08 stays.
  EXPECT_EQ(desLabelJustifyFlags(2, 0x28), 0x48);
  EXPECT_EQ(desLabelJustifyFlags(0, 0x48), 0x08) << "automatic";
  // Justification 1 is asked for, yet 0x20 is removed rather than kept, leaving only the position
  // bit.
  EXPECT_EQ(desLabelJustifyFlags(1, 0x02 | 0x20), 0x02) << "a top label has no justification";
}

TEST_F(BoxPageValidators, HelpTopicsOfThePositionAndFontPages) {
  EXPECT_EQ(desPositionHelpTopic(1, 2716, 147), 2756);
  EXPECT_EQ(desPositionHelpTopic(11, 2649, 147), 2736);
  EXPECT_EQ(desPositionHelpTopic(4, 2658, 148), 2748);
  EXPECT_EQ(desPositionHelpTopic(12, 2718, 147), 2760);
  EXPECT_EQ(desPositionHelpTopic(9, 2744, 141), 2846);
  // Differs from the 2736 case above only in the first argument; 13 has no topic there, and the
  // result is 0.
  EXPECT_EQ(desPositionHelpTopic(13, 2649, 147), 0);
  EXPECT_EQ(desTextAttrHelpTopic(1, 147, 2), 2778);
  EXPECT_EQ(desTextAttrHelpTopic(4, 141, 1), 2788);
  EXPECT_EQ(desTextAttrHelpTopic(12, 147, 3), 2785);
  EXPECT_EQ(desTextAttrHelpTopic(5, 147, 1), 2715);
}

}  // namespace
}  // namespace proptest

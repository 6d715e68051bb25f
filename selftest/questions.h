// The six question screens as data: each question's pictures, its answer controls and where it
// leads; the rule that picks a picture's variant for the device; where the radio pair lies over
// the answers drawn in the pictures.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "appkit/device_rules.h"
#include "appkit/screen_ids.h"

namespace selftest {

enum class Answers {
    RadioPair,  // the radio pair (upper 0, lower 1) and the forward button
    YesNo,      // a yes button above a no button, scoring nothing
};

struct Question {
    int number;
    const char* name;  // the screen's id, "autovaluta1"
    // The picture in its three variants: small (480-unit layouts), "@2" and "@3".
    std::string small, at2, at3;
    Answers answers;
    const char* next;     // where forward (or yes) leads
    const char* no = "";  // where no leads; empty without a no button
};

const std::vector<Question>& questions();
// The question shown by that screen, or null for another name.
const Question* question_named(const std::string& name);

enum class PictureVariant { Small, At2, At3 };
// Which variant a question picture takes on a screen of these pixels.
PictureVariant picture_variant_for(appkit::PixelSize screen);
const std::string& picture_for(const Question& question, appkit::PixelSize screen);

// The radio pair: identifiers, group and scores, the same on every question that has one.
struct RadioAnswer {
    const char* id;
    int score;
    float picture_row;  // the answer's centre in a picture 568 units high
};
inline constexpr const char* kRadioGroup = "RadioGroup1";
inline constexpr std::array<RadioAnswer, 2> kRadioAnswers = {{
    {"dom_1A", 0, 290},  // upper answer
    {"dom_1B", 1, 360},  // lower answer
}};
inline constexpr float kRadioX = 46;  // the centre of both buttons, in content units
inline constexpr float kPictureRowsHeight = 568;

// Where an answer's radio button is centred, in content units, when the picture is drawn
// `delta_height` high with its top at `picture_top`.
float radio_centre_y(const RadioAnswer& answer, float picture_top, int delta_height);

}  // namespace selftest

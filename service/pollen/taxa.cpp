// The taxa table and the family classes of the Italian aerobiological monitoring network.
#include "service/pollen/taxa.h"

namespace pollini {

namespace {

// Low / medium / high class starts in grains/m³, times ten.
constexpr Family kBetulaceae{"Betulaceae", {6, 160, 500}};
constexpr Family kCorylaceae{"Corylaceae", {6, 160, 500}};
constexpr Family kCompositae{"Compositae", {1, 50, 250}};
constexpr Family kFagaceae{"Fagaceae", {10, 200, 400}};
constexpr Family kGraminaceae{"Graminaceae", {6, 100, 300}};
constexpr Family kOleaceae{"Oleaceae", {6, 50, 250}};
constexpr Family kUrticaceae{"Urticaceae", {20, 200, 700}};
constexpr Family kCupressaceae{"Cupressaceae", {40, 300, 900}};

constexpr std::array<Taxon, kTaxonCount> kTaxa{{
    {"betulla", &kBetulaceae},
    {"alnus", &kBetulaceae},
    {"nocciolo", &kCorylaceae},
    {"carpini", &kCorylaceae},
    {"artemisia", &kCompositae},
    {"ambrosio", &kCompositae},
    {"fagacea", &kFagaceae},
    {"graminacea", &kGraminaceae},
    {"oleacea", &kOleaceae},
    {"parietaria", &kUrticaceae},
    {"cipresso", &kCupressaceae},
}};

}  // namespace

const std::array<Taxon, kTaxonCount>& taxa() {
    return kTaxa;
}

int level_of(std::size_t taxon, int tenths) {
    int level = 0;
    for (int start : kTaxa.at(taxon).family->class_start) {
        if (tenths >= start) ++level;
    }
    return level;
}

int trend_of(int previous_tenths, int current_tenths) {
    // Whole tenths compared without division: current > 1.1 previous, current < 0.9 previous.
    long long previous = previous_tenths;
    long long current = current_tenths;
    if (current * 10 > previous * 11) return 1;
    if (current * 10 < previous * 9) return -1;
    return 0;
}

}  // namespace pollini

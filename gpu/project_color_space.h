#pragma once
// The project colour space of the state record (parameter 41): 0 Rec.709, 1 Rec.2100 HLG,
// 2 Rec.2100 PQ, 3 Rec.2020. The parameter's slider allows larger values; every step of the
// chain reads any value outside 0..3 as 3 (Rec.2020 with the Rec.709 curve), which is what the
// project gamut and transfer keys already give for such values.

namespace chain {

constexpr int NormalisedProjectColorSpace(int projectColorSpace) {
    return projectColorSpace >= 0 && projectColorSpace <= 3 ? projectColorSpace : 3;
}

// The gamut and transfer keys of an encoding.
struct Encoding {
    int gamut;
    int transfer;
    bool operator==(const Encoding&) const = default;
};

// The encoding a graded image leaves the chain in when an output transform or a false-colour
// display has put it into the project's space: (12, 17), (15, 24), (15, 31), (15, 17).
constexpr Encoding ProjectEncoding(int projectColorSpace) {
    switch (NormalisedProjectColorSpace(projectColorSpace)) {
        case 0: return {12, 17};
        case 1: return {15, 24};
        case 2: return {15, 31};
        default: return {15, 17};
    }
}

}  // namespace chain

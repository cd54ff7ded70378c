#pragma once
// The font kind drawn from outlines rather than from baked pages. The engine draws only bitmap
// fonts, so this kind has no members and nothing creates one.

namespace Orvex::FontLib {

class OxOutlineFont {
public:
    virtual ~OxOutlineFont() = default;
};

}  // namespace Orvex::FontLib

// Build-time generator: picks the 256 glyphs of code page 437 out of GNU
// Unifont's unifont.hex and writes them as a C++ table (console/font.h).
//
//     makeFont <unifont.hex> <out.cpp>
//
// Unifont has 8x16 glyphs (32 hex digits) and 16x16 ones (64 digits). A wide
// glyph whose ink lies in its middle 8 columns keeps those columns unchanged;
// any other wide glyph is squeezed by OR-ing each pair of columns, so no
// stroke disappears. Exits non-zero when a code point is missing or malformed.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using Glyph = std::array<uint8_t, 16>;

// Unicode of every code of code page 437. 0 has no glyph (the NUL cell is
// blank) and 255 is the no-break space.
constexpr char32_t cp437Unicode[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

std::optional<unsigned> hexDigit(char c) {
    if (c >= '0' && c <= '9') return unsigned(c - '0');
    if (c >= 'A' && c <= 'F') return unsigned(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return unsigned(c - 'a' + 10);
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> hexBytes(const std::string& text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        auto high = hexDigit(text[i]), low = hexDigit(text[i + 1]);
        if (!high || !low) return std::nullopt;
        bytes.push_back(uint8_t(*high << 4 | *low));
    }
    return bytes;
}

uint8_t squeezeRow(uint16_t row) {
    uint8_t out = 0;
    for (int pair = 0; pair < 8; ++pair)
        if (row & (0xC000u >> (2 * pair))) out |= uint8_t(0x80u >> pair);
    return out;
}

Glyph narrowGlyph(const std::vector<uint8_t>& bytes) {
    Glyph glyph{};
    if (bytes.size() == 16) {
        for (int row = 0; row < 16; ++row) glyph[row] = bytes[row];
        return glyph;
    }
    bool outerColumnsEmpty = true;
    for (int row = 0; row < 16; ++row) {
        uint16_t bits = uint16_t(bytes[2 * row] << 8 | bytes[2 * row + 1]);
        if (bits & 0xF00F) outerColumnsEmpty = false;
    }
    for (int row = 0; row < 16; ++row) {
        uint16_t bits = uint16_t(bytes[2 * row] << 8 | bytes[2 * row + 1]);
        glyph[row] = outerColumnsEmpty ? uint8_t(bits >> 4) : squeezeRow(bits);
    }
    return glyph;
}

// Reads only the code points that code page 437 needs.
bool readGlyphs(const char* path, std::map<char32_t, Glyph>& glyphs) {
    const std::set<char32_t> wanted(std::begin(cp437Unicode), std::end(cp437Unicode));
    std::ifstream in(path);
    if (!in) {
        std::cerr << "makeFont: cannot open " << path << "\n";
        return false;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto colon = line.find(':');
        if (colon == std::string::npos || colon == 0) continue;
        char32_t cp = 0;
        try {
            cp = char32_t(std::stoul(line.substr(0, colon), nullptr, 16));
        } catch (...) {
            continue;
        }
        if (!wanted.count(cp)) continue;
        auto bytes = hexBytes(line.substr(colon + 1));
        if (!bytes || (bytes->size() != 16 && bytes->size() != 32)) {
            std::cerr << "makeFont: " << path << ":" << lineNumber << ": malformed glyph for U+" << std::hex
                      << unsigned(cp) << "\n";
            return false;
        }
        glyphs[cp] = narrowGlyph(*bytes);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: makeFont <unifont.hex> <out.cpp>\n";
        return 2;
    }
    std::map<char32_t, Glyph> glyphs;
    if (!readGlyphs(argv[1], glyphs)) return 1;

    std::array<Glyph, 256> table{};
    bool complete = true;
    for (int code = 0; code < 256; ++code) {
        // NUL and the no-break space are blank cells whatever the font draws there.
        if (code == 0 || code == 255) continue;
        auto found = glyphs.find(cp437Unicode[code]);
        if (found == glyphs.end()) {
            std::fprintf(stderr, "makeFont: %s has no glyph for U+%04X (code %d)\n", argv[1],
                         unsigned(cp437Unicode[code]), code);
            complete = false;
            continue;
        }
        table[code] = found->second;
    }
    if (!complete) return 1;

    std::ofstream out(argv[2]);
    out << "// Generated by makeFont from " << argv[1] << "; do not edit.\n"
        << "#include \"console/font.h\"\n\n"
        << "const uint8_t cp437Glyphs[256][16] = {\n";
    char cell[8];
    for (int code = 0; code < 256; ++code) {
        out << "    {";
        for (int row = 0; row < 16; ++row) {
            std::snprintf(cell, sizeof cell, "0x%02X", table[code][row]);
            out << cell << (row < 15 ? "," : "");
        }
        out << "},  // " << code << "\n";
    }
    out << "};\n";
    out.close();
    if (!out) {
        std::cerr << "makeFont: cannot write " << argv[2] << "\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}

/*
 * Turns the argument list into BakeOptions in one pass. Each option except --no-ascii consumes a
 * value, a repeated single-valued option keeps its last value, and the character options add to
 * two lists. Only the presence of --name and --output-root is checked here; ranges, the font name
 * and the character set are checked when the options are baked. Front characters are always added
 * to the main list as well, and become a separate set only when some were given.
 */
#include "tools/fontbaker/CommandLine.h"

#include "tools/common/CommandLineArgs.h"
#include "tools/fontbaker/BakeError.h"
#include "tools/fontbaker/CharacterSet.h"

namespace Orvex::Tools::FontBaker {

const char* const kUsage =
    "usage: orvex-fontbaker --name NAME --output-root DIR [options]\n"
    "  writes DIR/NAME/NAME.fnt (binary font, version 3) and DIR/NAME/NAME_<i>.png\n"
    "  --family FAMILY       installed font family found through fontconfig (default IPAGothic)\n"
    "  --font-file PATH      font file to use instead of a family\n"
    "  --size PIXELS         em size in pixels, 4..256 (default 30)\n"
    "  --line-height PIXELS  line spacing (default: the face's own)\n"
    "  --page-size TEXELS    square page size, a power of two 64..4096 (default 512)\n"
    "  --chars TEXT          characters to bake (UTF-8)\n"
    "  --charset-file PATH   UTF-8 file listing characters to bake (line breaks ignored)\n"
    "  --front-charset-file PATH\n"
    "                        like --charset-file, and these characters (with ASCII) go on the\n"
    "                        first pages, before all others\n"
    "  --no-ascii            do not add the printable ASCII characters\n";

namespace {

// The shared option parser instantiated for BakeError, as takeOptionValue is below.
constexpr auto parseNumber = &parseNumberOption<BakeError>;

}  // namespace

BakeOptions parseCommandLine(const std::vector<std::string>& args) {
    BakeOptions options;
    std::vector<char32_t> listed;
    std::vector<char32_t> front;
    // Applies wherever --no-ascii appears in the list, before or after the character options.
    bool includeAscii = true;
    // Records presence, not content: an empty --output-root value passes here and is rejected
    // later by the bake's own check on an empty root.
    bool haveRoot = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        // Matched before a value is taken because it is the only option that has none.
        if (option == "--no-ascii") {
            includeAscii = false;
            continue;
        }
        // Every other argument, known option or not, goes through takeOptionValue before its name
        // is compared.
        const std::string& value = takeOptionValue<BakeError>(args, i);
        if (option == "--name") {
            options.name = value;
        } else if (option == "--output-root") {
            options.outputRoot = value;
            haveRoot = true;
        } else if (option == "--family") {
            options.family = value;
        } else if (option == "--font-file") {
            options.fontFile = value;
        } else if (option == "--size") {
            // A repeated --size, --line-height or --page-size simply overwrites the earlier value.
            options.pixelSize = parseNumber(option, value);
        } else if (option == "--line-height") {
            options.lineHeight = parseNumber(option, value);
        } else if (option == "--page-size") {
            options.pageSize = parseNumber(option, value);
        } else if (option == "--chars") {
            // The option name is passed along so a decoding error can say which option held the
            // bad text.
            const auto codes = decodeUtf8(value, "--chars");
            listed.insert(listed.end(), codes.begin(), codes.end());
        } else if (option == "--charset-file") {
            const auto codes = readCharacterFile(value);
            listed.insert(listed.end(), codes.begin(), codes.end());
        } else if (option == "--front-charset-file") {
            const auto codes = readCharacterFile(value);
            front.insert(front.end(), codes.begin(), codes.end());
        } else {
            throw BakeError("unknown option \"" + option + "\"");
        }
    }
    if (options.name.empty()) throw BakeError("option --name is required");
    if (!haveRoot) throw BakeError("option --output-root is required");
    // Front characters join the main list so they are baked even when no other option names them;
    // the duplicates this creates are removed by the bake.
    listed.insert(listed.end(), front.begin(), front.end());
    options.characters = buildCharacterSet(listed, includeAscii);
    if (!front.empty()) {
        // Built with the same ASCII flag, so printable ASCII goes to the front pages along with
        // the file's characters; without --front-charset-file the front set stays empty and every
        // glyph has the same rank.
        options.frontCharacters = buildCharacterSet(front, includeAscii);
    }
    return options;
}

}  // namespace Orvex::Tools::FontBaker

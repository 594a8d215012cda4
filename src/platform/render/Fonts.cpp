/*
 * Lays out UTF-8 text and draws it into RGBA images with SDL_ttf, taking each character from the
 * first suitable font of a fallback chain. A style's font name resolves to a chain of files, each
 * file is opened per pixel size, and text is cut into runs that share one opened font. Wrapping,
 * measuring and drawing all go through those same runs, so they agree on widths. Chains, opened
 * fonts and unreadable files are remembered in the library object, which means that a font file
 * changed on disk is not picked up by names already resolved.
 */
#include "platform/render/Fonts.h"

#include "platform/resources/Resources.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

namespace fs = std::filesystem;

// Owns the SDL_ttf handle and closes it on destruction, so the cache entry decides how long the
// font lives.
struct FontLibrary::Face {
    TTF_Font* font = nullptr;
    ~Face() {
        if (font) TTF_CloseFont(font);
    }
};

namespace {

// DejaVu Sans is about 1.16 em from the top of its tallest glyph to the bottom of its lowest.
constexpr float kLineHeightPerPoint = 1.16f;

// Returns one code point per character and, if asked, the byte offset where each begins, so
// callers can cut the original text without splitting a character. For example C3 A9 gives (3 <<
// 6) | 0x29 = U+00E9 at a single offset.
std::vector<char32_t> decodeUtf8(std::string_view s, std::vector<std::size_t>* starts = nullptr) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length of the sequence.
        const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        // Checked before the loop so that a sequence cut off by the end of the text is not read
        // past it.
        bool valid = i + static_cast<std::size_t>(n) <= s.size();
        for (int k = 1; valid && k < n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (starts) starts->push_back(i);
        out.push_back(valid ? cp : U'\uFFFD');
        // A broken sequence gives up only its first byte, so decoding resumes at the next one and
        // valid text after it survives.
        i += valid ? static_cast<std::size_t>(n) : 1;
    }
    return out;
}

void initTtf() {
    // Runs once per process. A failure is remembered too, so every later FontLibrary also throws.
    static const bool ready = TTF_Init() == 0;
    if (!ready) throw Exception(std::string("cannot start the font library: ") + TTF_GetError());
}

}  // namespace

// The order is the order of preference, and pick() takes the last entry as the CJK font, so a new
// font must not be appended after it.
const std::vector<std::string>& defaultFontChain() {
    static const std::vector<std::string> chain{
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/nanum/NanumGothic.ttf",
        "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
    };
    return chain;
}

FontLibrary::FontLibrary() { initTtf(); }
FontLibrary::~FontLibrary() = default;

const FontLibrary::Chain& FontLibrary::chainFor(const std::string& font) {
    // Failed names are cached as well, which keeps their errors to one log line instead of one per
    // frame.
    if (auto it = chains_.find(font); it != chains_.end()) return it->second;
    Chain chain;
    if (!font.empty()) {
        std::optional<std::string> file;
        const std::string& root = resources().root();
        if (Resources::isContainedPath(font)) {
            try {
                // A throw here only means that the search goes on with the .font file.
                file = resources().findFile(font, ResourceKind::Font);
            } catch (const Exception&) {
            }
            // A .font file is a small text file whose first line names the font file to open. It
            // is consulted only if no font was found directly.
            const fs::path pointer = fs::path(root) / (font + ".font");
            if (!file && !root.empty() && fs::is_regular_file(pointer)) {
                std::ifstream in(pointer);
                std::string line;
                // Trailing white space is stripped next, which also removes the carriage return of
                // a Windows line ending.
                std::getline(in, line);
                while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
                if (line.empty()) {
                    log::error("render: font file " + pointer.string() + " names no font file");
                    chain.usable = false;
                } else {
                    file = line;
                }
            }
        }
        // usable is already false when the .font file was empty, so that case does not log a
        // second error.
        if (!file && chain.usable) {
            log::error("render: font not found: " + font + " (no .ttf, .otf or .font file under " +
                       (root.empty() ? std::string("the resources folder") : root) + ")");
            chain.usable = false;
        }
        if (file) {
            // Opening it at 16 pixels is a trial that shows whether the file can be read; the
            // opened face stays in the cache.
            if (face(*file, 16))
                chain.files.push_back(*file);
            else
                chain.usable = false;
        }
    }
    // The defaults follow even an unusable font, so text still appears while usable() reports the
    // problem. Files already in the chain or not installed are skipped.
    for (const std::string& f : defaultFontChain())
        if (std::find(chain.files.begin(), chain.files.end(), f) == chain.files.end() && fs::exists(f))
            chain.files.push_back(f);
    return chains_.emplace(font, std::move(chain)).first->second;
}

// Returns null if the file cannot be opened. The pointer belongs to the cache and is shared by all
// text of that file and size, so callers must not close it.
FontLibrary::Face* FontLibrary::face(const std::string& file, int pixelSize) {
    const auto key = std::make_pair(file, pixelSize);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();
    // Keyed by file alone: one failed opening rules the file out for every size not yet opened,
    // and is logged once.
    if (unreadable_.contains(file)) return nullptr;
    // Sizes here are line heights in pixels, while SDL_ttf wants points: 20 / 1.16 = 17.2 gives
    // 17. Never below 1.
    const int points = std::max(1, static_cast<int>(std::lround(static_cast<float>(pixelSize) / kLineHeightPerPoint)));
    TTF_Font* font = TTF_OpenFont(file.c_str(), points);
    if (!font) {
        log::error("render: cannot read font " + file + ": " + TTF_GetError());
        unreadable_[file] = true;
        return nullptr;
    }
    auto f = std::make_unique<Face>();
    f->font = font;
    return faces_.emplace(key, std::move(f)).first->second.get();
}

// Tells whether the named font itself was found and opened; an empty name counts as usable.
bool FontLibrary::usable(const TextStyle& style) { return chainFor(style.font).usable; }

namespace {

// Han ideographs, kana and the CJK punctuation and full-width forms around them. The Korean font
// of the chain carries some ideographs in a weight of its own, so a Chinese or Japanese line would
// mix two faces: these come from the CJK font first.
bool isHanOrKana(char32_t c) {
    return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FA1F);
}

}  // namespace

// Returns an index into chain.files, or -1 if no font has the glyph. A font that fails to open
// counts as not having it.
int FontLibrary::pick(const Chain& chain, int size, char32_t codePoint) {
    const auto provides = [&](std::size_t i) {
        Face* f = face(chain.files[i], size);
        return f && TTF_GlyphIsProvided32(f->font, codePoint);
    };
    // For these characters the CJK font goes ahead even of the font the style names. U+6F22 takes
    // this path, while the Hangul syllable U+AC00 is outside the ranges and follows the chain's
    // order.
    if (isHanOrKana(codePoint)) {
        const std::string& cjk = defaultFontChain().back();
        for (std::size_t i = 0; i < chain.files.size(); ++i)
            if (chain.files[i] == cjk && provides(i)) return static_cast<int>(i);
    }
    for (std::size_t i = 0; i < chain.files.size(); ++i)
        if (provides(i)) return static_cast<int>(i);
    return -1;
}

// Rounds the size as runs() does, so both ask the same opened fonts.
int FontLibrary::fontIndexFor(char32_t codePoint, const TextStyle& style) {
    return pick(chainFor(style.font), std::max(1, static_cast<int>(std::lround(style.size))), codePoint);
}

// The runs joined together give back the input byte for byte, malformed bytes included, since the
// pieces are cut from the text and not from the decoded code points.
std::vector<FontLibrary::Run> FontLibrary::runs(std::string_view utf8, const TextStyle& style) {
    const Chain& chain = chainFor(style.font);
    const int size = std::max(1, static_cast<int>(std::lround(style.size)));
    std::vector<Face*> faces;
    for (const std::string& file : chain.files)
        if (Face* f = face(file, size)) faces.push_back(f);
    std::vector<Run> out;
    // With no font at all there is nothing to draw with; the text then measures zero wide.
    if (faces.empty()) return out;
    std::vector<std::size_t> starts;
    const std::vector<char32_t> cps = decodeUtf8(utf8, &starts);
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const int index = pick(chain, size, cps[i]);
        // A character that no font has goes to the first one that opened, which draws its own mark
        // for a missing glyph.
        Face* chosen = index >= 0 ? face(chain.files[static_cast<std::size_t>(index)], size) : faces.front();
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : utf8.size();
        const std::string_view piece = utf8.substr(starts[i], end - starts[i]);
        // Neighbours with the same font join into one run. If the middle letter of three needs
        // another font, the result is three runs.
        if (!out.empty() && out.back().face == chosen)
            out.back().text += piece;
        else
            out.push_back({chosen, std::string(piece)});
    }
    return out;
}

// Adds up the runs' widths in whole pixels; a run that SDL_ttf cannot measure counts as zero.
// Expects a single line.
float FontLibrary::lineWidth(std::string_view utf8, const TextStyle& style) {
    int total = 0;
    for (const Run& r : runs(utf8, style)) {
        int w = 0, h = 0;
        if (TTF_SizeUTF8(r.face->font, r.text.c_str(), &w, &h) == 0) total += w;
    }
    return static_cast<float>(total);
}

// Greedy wrapping at spaces; a word wider than the line is broken between characters.
std::vector<std::string> FontLibrary::lines(std::string_view utf8, const TextStyle& style, float maxWidth) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The <= lets empty text yield one empty line, and lets "a" followed by a newline yield two
    // lines, the second one empty.
    while (start <= utf8.size()) {
        std::size_t nl = utf8.find('\n', start);
        if (nl == std::string_view::npos) nl = utf8.size();
        const std::string_view paragraph = utf8.substr(start, nl - start);
        // Zero or less means no wrapping, so only newlines split the text.
        if (maxWidth <= 0) {
            out.emplace_back(paragraph);
        } else {
            std::string line;
            std::size_t i = 0;
            while (i < paragraph.size()) {
                std::size_t sp = paragraph.find(' ', i);
                const std::size_t wordEnd = sp == std::string_view::npos ? paragraph.size() : sp;
                const std::string word(paragraph.substr(i, wordEnd - i));
                const std::string candidate = line.empty() ? word : line + " " + word;
                // A single character is accepted on an empty line even if it is too wide, as it
                // cannot be broken further. An empty word, which comes from two spaces in a row,
                // passes here too and keeps the extra space inside a line.
                if (lineWidth(candidate, style) <= maxWidth || (line.empty() && decodeUtf8(word).size() <= 1)) {
                    line = candidate;
                } else if (!line.empty() && lineWidth(word, style) <= maxWidth) {
                    out.push_back(line);
                    line = word;
                } else {
                    // Break the word between characters.
                    if (!line.empty()) {
                        out.push_back(line);
                        line.clear();
                    }
                    std::vector<std::size_t> starts;
                    decodeUtf8(word, &starts);
                    std::string piece;
                    for (std::size_t k = 0; k < starts.size(); ++k) {
                        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : word.size();
                        const std::string next = piece + word.substr(starts[k], end - starts[k]);
                        // The check for an empty piece puts at least one character on each line,
                        // however narrow the limit is.
                        if (!piece.empty() && lineWidth(next, style) > maxWidth) {
                            out.push_back(piece);
                            piece = word.substr(starts[k], end - starts[k]);
                        } else {
                            piece = next;
                        }
                    }
                    // The rest of the word stays open for the words after it. With characters 10
                    // pixels wide and a limit of 40, "abcde f" becomes "abcd" and "e f".
                    line = piece;
                }
                // Steps over the one space that ended the word; the candidate above puts it back
                // when both words share a line.
                i = wordEnd + (sp == std::string_view::npos ? 0 : 1);
            }
            out.push_back(line);
        }
        if (nl == utf8.size()) break;
        start = nl + 1;
    }
    return out;
}

// The width of the widest line and style.size per line. The outline is not included: render() adds
// outlinePadding() on each side.
Vec2 FontLibrary::measure(std::string_view utf8, const TextStyle& style, float maxWidth) {
    const std::vector<std::string> ls = lines(utf8, style, maxWidth);
    float width = 0;
    for (const std::string& l : ls) width = std::max(width, lineWidth(l, style));
    return {width, style.size * static_cast<float>(ls.size())};
}

// An outline of 2.5 gives 3 + 1 = 4 pixels, the extra one for the smoothed edge. The limit of 16
// must match the one in render(), or the rim would not fit its border.
int FontLibrary::outlinePadding(const TextStyle& style) {
    return style.outline > 0 ? static_cast<int>(std::ceil(std::min(style.outline, 16.0f))) + 1 : 0;
}

namespace {

// The glyphs (white, alpha = coverage) on a dark rim `radius` pixels wide, in an image `pad`
// pixels larger on every side. The rim's edge is smoothed over one pixel.
ImagePixels outlined(const ImagePixels& glyphs, float radius, int pad) {
    ImagePixels out;
    out.width = glyphs.width + 2 * pad;
    out.height = glyphs.height + 2 * pad;
    out.rgba.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4, 0);
    // Outside the glyph image coverage is zero, so the rim can be sampled in the border around it.
    const auto alphaAt = [&](int x, int y) -> float {
        if (x < 0 || y < 0 || x >= glyphs.width || y >= glyphs.height) return 0;
        return glyphs.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(glyphs.width) + static_cast<std::size_t>(x)) * 4 + 3] /
               255.0f;
    };
    // The weight below reaches zero at radius + 1, so looking further would add nothing.
    const int reach = static_cast<int>(std::ceil(radius)) + 1;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const int gx = x - pad, gy = y - pad;
            float rim = 0;
            // Stops early once the rim is at full strength, since the maximum cannot grow any
            // more.
            for (int dy = -reach; dy <= reach && rim < 1; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                    // With a radius of 2, a glyph pixel at distance 2 counts fully, one at 2.24
                    // counts 0.76 and one at 3 not at all.
                    const float weight = std::clamp(radius + 1 - d, 0.0f, 1.0f);
                    if (weight > 0) rim = std::max(rim, alphaAt(gx + dx, gy + dy) * weight);
                }
            const float fill = alphaAt(gx, gy);
            const float rimAlpha = rim * 0.85f;
            // The fill over the rim: white where the glyph is, dark around it.
            const float a = fill + rimAlpha * (1 - fill);
            std::uint8_t* p = &out.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(x)) * 4];
            // The colour is stored without premultiplied alpha, hence the division. Fill 0.5 over
            // a full rim gives a = 0.5 + 0.85 * 0.5 = 0.925 and white = 0.54, stored as 138 with
            // alpha 236.
            const float white = a > 0 ? fill / a : 0;
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(std::lround(white * 255));
            p[3] = static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
        }
    return out;
}

}  // namespace

ImagePixels FontLibrary::render(std::string_view utf8, const TextStyle& style, float maxWidth) {
    // Draws the plain text first and puts the rim around the result. The copy's outline is 0, so
    // this recurses only once.
    if (style.outline > 0) {
        TextStyle plain = style;
        plain.outline = 0;
        return outlined(render(utf8, plain, maxWidth), std::min(style.outline, 16.0f), outlinePadding(style));
    }
    const std::vector<std::string> ls = lines(utf8, style, maxWidth);
    const Vec2 size = measure(utf8, style, maxWidth);
    ImagePixels out;
    // At least one pixel each way, so empty text still gives a valid image.
    out.width = std::max(1, static_cast<int>(std::ceil(size.x)));
    out.height = std::max(1, static_cast<int>(std::ceil(size.y)));
    out.rgba.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4, 0);
    const SDL_Color white{255, 255, 255, 255};
    const int lineHeight = static_cast<int>(std::lround(style.size));
    for (std::size_t li = 0; li < ls.size(); ++li) {
        const float lw = lineWidth(ls[li], style);
        // Lines are aligned within the widest line, not within maxWidth. If that is 100 wide, a
        // line of 60 starts at 20 when centred and at 40 when aligned right.
        int x = style.align == TextAlign::Center ? static_cast<int>((size.x - lw) / 2)
              : style.align == TextAlign::Right  ? static_cast<int>(size.x - lw)
                                                 : 0;
        for (const Run& r : runs(ls[li], style)) {
            SDL_Surface* glyphs = TTF_RenderUTF8_Blended(r.face->font, r.text.c_str(), white);
            if (!glyphs) continue;
            // On a little-endian machine this format stores its bytes as R, G, B, A, which is why
            // alpha is read at offset 3 below.
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ABGR8888, 0);
            SDL_FreeSurface(glyphs);
            if (!rgba) continue;
            // Baselines line up: each font's ascent sits at the same place on the line.
            const int baseline = static_cast<int>(li) * lineHeight + (lineHeight + TTF_FontAscent(r.face->font) +
                                                                        TTF_FontDescent(r.face->font)) / 2;
            // The descent is negative, so the baseline above centres the font's box on the line.
            // With a line height of 20, ascent 16 and descent -4 the baseline is (20 + 12) / 2 =
            // 16 and the top is 0.
            const int top = baseline - TTF_FontAscent(r.face->font);
            SDL_LockSurface(rgba);
            for (int y = 0; y < rgba->h; ++y) {
                const int ty = top + y;
                // A fallback font may be taller than the line, so rows and columns beyond the
                // image are cut off.
                if (ty < 0 || ty >= out.height) continue;
                // Rows are pitch bytes apart, which may be more than four times the width.
                const auto* src = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
                for (int xx = 0; xx < rgba->w; ++xx) {
                    const int tx = x + xx;
                    if (tx < 0 || tx >= out.width) continue;
                    std::uint8_t* dst = &out.rgba[(static_cast<std::size_t>(ty) * static_cast<std::size_t>(out.width) +
                                                   static_cast<std::size_t>(tx)) * 4];
                    const std::uint8_t a = src[xx * 4 + 3];
                    // Keeps the stronger coverage where glyph boxes overlap, so a transparent
                    // corner does not erase a neighbour.
                    if (a > dst[3]) {
                        dst[0] = dst[1] = dst[2] = 255;
                        dst[3] = a;
                    }
                }
            }
            SDL_UnlockSurface(rgba);
            // The next run starts where this surface ends; a run skipped above takes up no room.
            x += rgba->w;
            SDL_FreeSurface(rgba);
        }
    }
    return out;
}

}  // namespace engine

// Image files read as pixels: vector images at their declared size or at the size asked for, and
// damaged vector images refused with an error instead of a gigantic picture.
#include "platform/log/Log.h"
#include "platform/render/Images.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using engine::Exception;
using engine::ImagePixels;

class Images : public ::testing::Test {
protected:
    std::string svg(const std::string& name, const std::string& text) {
        const std::string file = (folder.path() / (name + ".svg")).string();
        std::ofstream(file) << text;
        return file;
    }
    engine::test::TempFolder folder{"images"};
};

constexpr const char* kShape = R"(<path d="M4 4h24v24H4z" fill="#ffffff"/></svg>)";

TEST_F(Images, AVectorImageTakesItsDeclaredSizeOrTheSizeAskedFor) {
    struct Case {
        std::string root;
        int width, height;  // asked for; 0 0 is the image's own size
        int expectedWidth, expectedHeight;
    };
    for (const Case& c : std::vector<Case>{
             {R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 64 32">)", 0, 0, 40, 20},
             {R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 32">)", 0, 0, 64, 32},
             {R"(<svg xmlns='http://www.w3.org/2000/svg' width='48px' height='48px'>)", 0, 0, 48, 48},
             {R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 32">)", 100, 50, 100, 50}}) {
        const ImagePixels img = engine::readImage(svg("ok", c.root + kShape), c.width, c.height);
        EXPECT_EQ(img.width, c.expectedWidth) << c.root;
        EXPECT_EQ(img.height, c.expectedHeight) << c.root;
        EXPECT_EQ(img.rgba.size(), static_cast<std::size_t>(img.width * img.height * 4));
    }
}

// Damaged files whose shapes reach millions of units: drawn at their own size, the rasteriser
// asked for surfaces of gigabytes (a crash); now they are refused, naming the file.
TEST_F(Images, AVectorImageWithoutASaneDeclaredSizeIsRefusedNamingTheFile) {
    for (const std::string& text : std::vector<std::string>{
             "\x02<svg xmlns=\"\"0 0 64 64\">\n  <path d=\"M65 56L8 24h14V8h24444444=\"#ffffff\"/>\n</svg>\n",
             R"(<svg xmlns="http://www.w3.org/2000/svg"><path d="M0 0h24444444v24444444z"/></svg>)",
             R"(<svg xmlns="http://www.w3.org/2000/svg" width="100%" height="100%"><path d="M0 0h9v9z"/></svg>)",
             R"(<svg xmlns="http://www.w3.org/2000/svg" width="90000" height="90000"><path d="M0 0h9v9z"/></svg>)",
             R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 0 0"><path d="M0 0h9v9z"/></svg>)",
             "not an svg at all"}) {
        const std::string file = svg("damaged", text);
        try {
            (void)engine::readImage(file);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
        try {
            (void)engine::decodeImage(text, "damaged.svg");
            ADD_FAILURE() << "decoded: " << text;
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find("damaged.svg"), std::string::npos) << e.what();
        }
    }
    // Asked for at a size, the same damaged shapes are simply scaled into it.
    const ImagePixels scaled = engine::readImage(
        svg("scaled", R"(<svg xmlns="http://www.w3.org/2000/svg"><path d="M0 0h24444444v24444444z"/></svg>)"), 64, 64);
    EXPECT_EQ(scaled.width, 64);
    EXPECT_THROW((void)engine::readImage(svg("huge", std::string(R"(<svg viewBox="0 0 8 8">)") + kShape), 9000, 9000),
                 Exception);
}

// PNG files (screenshots, icons) round-trip exactly; a damaged one or one that announces a huge
// picture is refused, naming the file.
TEST_F(Images, APngFileKeepsItsPixelsAndADamagedOneIsRefused) {
    ImagePixels img;
    img.width = 3;
    img.height = 2;
    img.rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    const std::string file = (folder.path() / "shot.png").string();
    engine::writePng(file, img);
    const ImagePixels back = engine::readImage(file);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, img.rgba);

    std::ifstream in(file, std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(engine::decodeImage(png, "shot.png").rgba, img.rgba);
    std::string huge = png;  // the header's width (bytes 16..19, big-endian) made 100,000
    huge[16] = 0, huge[17] = 1, huge[18] = static_cast<char>(0x86), huge[19] = static_cast<char>(0xA0);
    for (const std::string& damaged : {png.substr(0, png.size() / 2), std::string("\x89PNG\r\n\x1a\n garbage"), huge}) {
        const std::string name = (folder.path() / "damaged.png").string();
        std::ofstream(name, std::ios::binary) << damaged;
        try {
            (void)engine::readImage(name);
            ADD_FAILURE() << "accepted a damaged PNG of " << damaged.size() << " bytes";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
    try {
        (void)engine::decodeImage(huge, "huge.png");
        ADD_FAILURE() << "decoded a PNG of 100,000 pixels a side";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("huge.png: 100000x2 is larger than"), std::string::npos) << e.what();
    }
    EXPECT_THROW(engine::writePng((folder.path() / "no-such-folder" / "x.png").string(), img), Exception);
}

}  // namespace

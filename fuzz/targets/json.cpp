// The JSON reader: every input is either rejected with a ParseError or read into a tree that the
// writer writes back and the reader reads again into the same tree.
#include "FuzzSupport.h"

#include "platform/json/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::json::Value value;
    try {
        value = engine::json::parse(fuzz::text(data, size));
    } catch (const engine::json::ParseError& e) {
        if (e.line == 0 || e.column == 0) fuzz::fail(std::string("a parse error without its place: ") + e.what());
        return 0;
    }
    const std::string written = engine::json::write(value);
    engine::json::Value again;
    try {
        again = engine::json::parse(written);
    } catch (const engine::json::ParseError& e) {
        fuzz::fail("the writer's output does not read back: " + std::string(e.what()) + ": " + written);
    }
    if (!(again == value)) fuzz::fail("the tree changed on its way through the writer: " + written);
    if (engine::json::write(again, 2).empty()) fuzz::fail("the indented writer wrote nothing");
    return 0;
}

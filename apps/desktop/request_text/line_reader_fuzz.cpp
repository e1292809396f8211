// The command host's line reader over any bytes, in reads of any size, and the first look at each
// line: every line comes out once, none longer than the limit, and a line the first look accepts (its
// measured members checked) is a JSON object whose command and id the full parser reads alike.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/desktop/request_text/line_reader.h"
#include "apps/desktop/request_text/request_fields.h"

namespace {

constexpr std::size_t limit = 64;
constexpr std::string_view deferred[] = {"vault"};

void check_line(const std::string& line) {
    const auto fields = tarvek::request_text::scan_request_fields(line, deferred);
    if (!fields) return;
    // A measured member is checked by whoever reads it; without that check the line is not accepted.
    for (const auto& member : fields->members)
        if (!member.checked && !tarvek::request_text::is_json_value(member.value.of(line))) return;
    const auto value = nlohmann::json::parse(line, nullptr, false);
    if (value.is_discarded() || !value.is_object()) __builtin_trap();
    const auto cmd = value.find("cmd");
    const bool has_command = cmd != value.end() && cmd->is_string();
    if (has_command != fields->command.has_value()) __builtin_trap();
    if (has_command && cmd->get<std::string>() != *fields->command) __builtin_trap();
    if (value.contains("id") != (fields->id_kind != tarvek::request_text::IdKind::absent)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t step = 1 + data[0] % 17;  // the size of each read
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    tarvek::request_text::LineSplitter splitter(limit);
    std::size_t lines = 0;
    const tarvek::request_text::LineSink sink = [&lines](tarvek::request_text::InputLine line) {
        ++lines;
        if (line.kind != tarvek::request_text::InputLine::Kind::request) return;
        if (line.text.size() > limit || line.text.view().find('\n') != std::string::npos) __builtin_trap();
        check_line(std::string(line.text.view()));
    };
    for (std::size_t at = 0; at < input.size(); at += step) splitter.feed(input.substr(at, step), sink);
    splitter.finish(sink);
    std::size_t expected = 0;
    for (const char c : input) expected += c == '\n';
    if (!input.empty() && input.back() != '\n') ++expected;
    if (lines != expected) __builtin_trap();
    return 0;
}

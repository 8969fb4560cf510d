// A headless script of any content: parsed in full or refused with a line
// number, never more commands than lines, every moment in order and within the
// run's limit, and every key a key the console can take.

#include <string>

#include "fuzz/fuzz_support.h"
#include "host/common/script/script.h"

namespace fuzz {

namespace {

void CheckKey(const std::string& key) {
    // One character, a PC extended key (code 0 and a scan code), or a press
    // without a character.
    FUZZ_CHECK(key.size() <= 2);
    if (key.size() == 2) FUZZ_CHECK(key[0] == '\0');
    if (key.size() == 1) FUZZ_CHECK(key[0] != '\0');
}

}  // namespace

int ScriptInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = AsText(data, size);
    const auto result = host::common::ParseScript(text);

    std::size_t lines = 0;
    for (char ch : text) lines += ch == '\n' ? 1 : 0;
    if (!result.Ok()) {
        const host::common::Result& failure = result.Failure();
        FUZZ_CHECK(!failure.Ok());
        FUZZ_CHECK(!failure.Message().empty());
        FUZZ_CHECK(failure.Line() >= 0 && static_cast<std::size_t>(failure.Line()) <= lines + 1);
    } else {
        const host::common::ScriptCommands& commands = result.Value().commands;
        FUZZ_CHECK(!commands.empty());
        FUZZ_CHECK(commands.size() <= lines + 2);
        FUZZ_CHECK(commands.back().action == host::common::ScriptAction::End);
        std::int64_t lastNs = 0;
        int lastLine = 0;
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const host::common::ScriptCommand& command = commands[i];
            FUZZ_CHECK(command.atNs >= lastNs);
            FUZZ_CHECK(command.atNs <= host::common::MaxScriptTimeNs);
            lastNs = command.atNs;
            if (command.action == host::common::ScriptAction::End) {
                FUZZ_CHECK(i + 1 == commands.size());
                continue;
            }
            FUZZ_CHECK(command.line > lastLine);
            lastLine = command.line;
            if (command.action == host::common::ScriptAction::Keys) {
                FUZZ_CHECK(!command.keys.empty());
                FUZZ_CHECK(command.keys.size() <= host::common::MaxScriptLineChars);
                for (const std::string& key : command.keys) CheckKey(key);
            }
            if (command.action == host::common::ScriptAction::Shot ||
                command.action == host::common::ScriptAction::Cells) {
                FUZZ_CHECK(!command.path.empty());
            }
            if (command.action == host::common::ScriptAction::Pointer) {
                FUZZ_CHECK(command.pointer.row >= 1 && command.pointer.row <= 25);
                FUZZ_CHECK(command.pointer.column >= 1 && command.pointer.column <= 40);
            }
        }
    }

    // The same text as one key name and as typed text.
    if (size <= 64) {
        if (const auto key = host::common::KeyTextForName(text)) CheckKey(*key);
        if (const auto keys = host::common::KeysForText(text)) {
            FUZZ_CHECK(keys->size() <= size);
            for (const std::string& key : *keys) CheckKey(key);
        }
    }
    return 0;
}

}  // namespace fuzz

VORMLIN_FUZZ_TARGET(fuzz::ScriptInput)

// A command line of any words: the host's options are parsed or refused, and
// the game's switches are searched in the command text the rest makes. The
// level index name the switch search gives is at most 12 characters without a
// blank, and the command text has no small letters and no leading blank.

#include <string>
#include <vector>

#include "frontend/startup.h"
#include "fuzz/fuzz_support.h"
#include "host/common/program/command_line.h"

namespace fuzz {

namespace {

void CheckSwitches(std::string_view typed) {
    const std::string commandText = frontend::MakeCommandText(typed);
    FUZZ_CHECK(commandText.size() <= typed.size());
    FUZZ_CHECK(commandText.empty() || commandText.front() != ' ');
    for (char ch : commandText) FUZZ_CHECK(!(ch >= 'a' && ch <= 'z'));
    // Only the case of a-z changes: the text is the typed one without its leading blanks.
    FUZZ_CHECK(commandText.size() == typed.size() - std::min(typed.size(), typed.find_first_not_of(' ')));

    const frontend::Switches switches = frontend::SearchSwitches(commandText);
    FUZZ_CHECK(switches.soundOn == 0 || switches.soundOn == 1);
    FUZZ_CHECK(switches.logoOn == 0 || switches.logoOn == 1);
    FUZZ_CHECK((switches.soundOn == 0) == (commandText.find("/NOSOUND") != std::string::npos));
    FUZZ_CHECK((switches.logoOn == 0) == (commandText.find("/NOLOGO") != std::string::npos));
    if (commandText.find("/LI:") == std::string::npos) {
        FUZZ_CHECK(switches.levelIndexFile == "NVLEVELS.LI");
    } else {
        FUZZ_CHECK(switches.levelIndexFile.size() <= frontend::MaxLevelIndexNameLength);
        FUZZ_CHECK(switches.levelIndexFile.find(' ') == std::string::npos);
        FUZZ_CHECK(commandText.find("/LI:" + switches.levelIndexFile) != std::string::npos);
    }
}

}  // namespace

int CommandTextInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = AsText(data, size);
    CheckSwitches(text);

    // The same bytes as the words of a command line, one a line.
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        args.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    const auto parsed = host::common::ParseCommandLine(args);
    if (!parsed.Ok()) {
        const std::string error = parsed.Failure().Text();
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(error.find('\n') == std::string::npos);
    } else {
        const host::common::CommandLine& options = parsed.Value();
        FUZZ_CHECK(options.scale >= 1 && options.scale <= host::common::MaxWindowScale);
        FUZZ_CHECK(options.startHundredths >= 0 && options.startHundredths < 8640000);
        FUZZ_CHECK(options.commandText.size() <= size);
        CheckSwitches(options.commandText);
    }
    if (size <= 64) {
        if (const auto hundredths = host::common::ParseClockTime(text)) {
            FUZZ_CHECK(*hundredths >= 0 && *hundredths < 8640000);
        }
    }
    return 0;
}

}  // namespace fuzz

VORMLIN_FUZZ_TARGET(fuzz::CommandTextInput)

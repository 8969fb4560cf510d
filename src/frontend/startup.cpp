#include "frontend/startup.h"

namespace frontend {

std::string MakeCommandText(std::string_view typed) {
    const std::size_t first = typed.find_first_not_of(' ');
    std::string text(first == std::string_view::npos ? std::string_view{} : typed.substr(first));
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

Switches SearchSwitches(std::string_view commandText) {
    Switches switches;
    const std::size_t n = commandText.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view here = commandText.substr(i);
        // Deliberate (quirks: switches found anywhere): a plain substring test at
        // every position, so switches need no blanks around them and the
        // characters of a "/LI:" name are tested as well.
        if (here.starts_with("/NOSOUND")) switches.soundOn = 0;
        if (here.starts_with("/NOLOGO")) switches.logoOn = 0;
        if (here.starts_with("/LI:")) {
            const std::string_view window = here.substr(0, LiWindowLength);
            std::string_view name = window.substr(4);
            name = name.substr(0, name.find(' '));
            switches.levelIndexFile = std::string(name);
        }
    }
    return switches;
}

}  // namespace frontend

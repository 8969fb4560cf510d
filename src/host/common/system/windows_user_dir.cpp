/*
 * Builds the player's paths from the roaming application data folder and looks for the levels
 * beside the program. Both player paths start from one lookup, whose failure becomes a message for
 * the game directory but an empty string for the settings file. The game's own folder is only
 * named here, not created.
 */
#include "host/common/system/windows_user_dir.h"

#include <windows.h>
// The known folders' ids come with shlobj.h.
#include <shlobj.h>

#include "host/common/system/windows_text.h"

namespace host::common::inline system {

namespace {

constexpr const char* GameFolderName = "Vormlin";

// The roaming application data folder; failed with the system's reason.
ResultOf<std::string> ApplicationDataDir() {
    wchar_t* found = nullptr;
    // The flag has Windows create the roaming folder if it is missing. The returned buffer is
    // freed on success and failure alike.
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &found);
    std::string dir;
    if (SUCCEEDED(result) && found != nullptr) dir = Utf8Of(found);
    ::CoTaskMemFree(found);
    if (SUCCEEDED(result) && !dir.empty()) return dir;
    return Result::Failed(SystemErrorText(static_cast<unsigned long>(result)));
}

}  // namespace

ResultOf<std::string> WindowsUserGameDirPath() {
    const ResultOf<std::string> base = ApplicationDataDir();
    if (!base.Ok())
        return Result::Failed("--user-dir: Windows names no application data folder: " +
                              base.Failure().Message());
    return base.Value() + "\\" + GameFolderName;
}

std::string WindowsSettingsFilePath() {
    const ResultOf<std::string> base = ApplicationDataDir();
    if (!base.Ok()) return {};
    return base.Value() + "\\" + GameFolderName + "\\vormlin.conf";
}

std::string WindowsBundledDataDir(const std::string& executablePath, const std::string& sourceDataDir) {
    const std::size_t slash = executablePath.find_last_of("/\\");
    if (slash == std::string::npos) return sourceDataDir;
    // Keeps the separator: "C:\Game\vormlin.exe" gives "C:\Game\levels".
    const std::string levels = executablePath.substr(0, slash + 1) + "levels";
    const DWORD attributes = ::GetFileAttributesW(WideOf(levels).c_str());
    // The invalid value has all bits set, the directory bit too, so it must be ruled out first. A
    // plain file named "levels" also falls back to the source folder.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return levels;
    return sourceDataDir;
}

}  // namespace host::common::system

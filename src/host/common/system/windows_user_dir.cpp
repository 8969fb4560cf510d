#include "host/common/system/windows_user_dir.h"

#include <windows.h>
// The known folders' ids come with shlobj.h.
#include <shlobj.h>

#include "host/common/system/windows_text.h"

namespace host::common::inline system {

namespace {

constexpr const char* GameFolderName = "Vormlin";

bool ApplicationDataDir(std::string& dir, std::string& why) {
    wchar_t* found = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &found);
    if (SUCCEEDED(result) && found != nullptr) dir = Utf8Of(found);
    ::CoTaskMemFree(found);
    if (SUCCEEDED(result) && !dir.empty()) return true;
    why = SystemErrorText(static_cast<unsigned long>(result));
    return false;
}

}  // namespace

Result WindowsUserGameDirPath(std::string& path) {
    std::string base;
    std::string why;
    if (!ApplicationDataDir(base, why))
        return Result::Failed("--user-dir: Windows names no application data folder: " + why);
    path = base + "\\" + GameFolderName;
    return Result::Done();
}

std::string WindowsSettingsFilePath() {
    std::string base;
    std::string why;
    if (!ApplicationDataDir(base, why)) return {};
    return base + "\\" + GameFolderName + "\\vormlin.conf";
}

std::string WindowsBundledDataDir(const std::string& executablePath, const std::string& sourceDataDir) {
    const std::size_t slash = executablePath.find_last_of("/\\");
    if (slash == std::string::npos) return sourceDataDir;
    const std::string levels = executablePath.substr(0, slash + 1) + "levels";
    const DWORD attributes = ::GetFileAttributesW(WideOf(levels).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return levels;
    return sourceDataDir;
}

}  // namespace host::common::system

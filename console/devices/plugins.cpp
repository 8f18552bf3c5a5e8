#include "console/devices/plugins.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

namespace console {

namespace fs = std::filesystem;

void* loadPlugin(const std::string& file) {
    static std::map<std::string, void*> loaded;
    if (const auto it = loaded.find(file); it != loaded.end()) return it->second;
    std::vector<fs::path> candidates;
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        candidates.push_back(executable.parent_path() / file);
        candidates.push_back(executable.parent_path() / CONSOLE_PLUGIN_DIR_FROM_BIN / file);
    }
    // A test or benchmark run from the build tree.
    candidates.push_back(fs::path(CONSOLE_BUILD_PLUGIN_DIR) / file);
    void* handle = nullptr;
    for (const fs::path& candidate : candidates) {
        handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr) break;
    }
    loaded[file] = handle;
    return handle;
}

void* pluginSymbol(const std::string& file, const char* symbol) {
    void* plugin = loadPlugin(file);
    return plugin == nullptr ? nullptr : ::dlsym(plugin, symbol);
}

}  // namespace console

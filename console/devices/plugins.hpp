#pragma once
// The devices that need large libraries (SDL for sound, cairo for PDF) are plug-ins, loaded the
// first time they are needed, so a run that never uses them never maps those libraries.
#include <string>

namespace console {

// The plug-in's handle, loaded once and never unloaded (what it makes lives until the program
// ends); nullptr when it is not there or cannot be loaded. Looked for beside the program in its
// build tree and in the library folder of the prefix it was installed to.
void* loadPlugin(const std::string& file);
// Whether the plug-in is loaded already, without loading it.
bool pluginLoaded(const std::string& file);
// Why a plug-in that loadPlugin could not give was not loaded, for the user.
const std::string& pluginFailure(const std::string& file);

// What the plug-in exports under that name, or nullptr.
void* pluginSymbol(const std::string& file, const char* symbol);

template <typename Function>
Function* pluginFunction(const std::string& file, const char* symbol) {
    return reinterpret_cast<Function*>(pluginSymbol(file, symbol));
}

}  // namespace console

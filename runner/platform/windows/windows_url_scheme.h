#pragma once
// Makes "ztalvenor" addresses open this program, for the current user.
namespace zelk {

// Writes the scheme's keys under HKEY_CURRENT_USER; false at the first
// step that fails, or when the program's path is too long to name.
bool registerCallbackUrlScheme();

}  // namespace zelk

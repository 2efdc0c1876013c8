#pragma once
// Where the dictionaries live: the Dic folder beside the program (the portable folder, Windows), or the
// user's own data folder when the program was installed into the system by its Debian package.
#include <QString>
#include <filesystem>

namespace kvr {

// The file the Debian package installs (/usr/share/kvr-desktop/, seen from /usr/bin) to say that the
// program sits in a system folder no user writes to.
inline constexpr const char* MarcaInstalacaoSistema = "../share/kvr-desktop/instalado-no-sistema";

// The Dic folder for a program whose executable is in `pastaPrograma`, created when missing: beside it,
// or under $XDG_DATA_HOME (~/.local/share)/kvr-desktop when the mark of a system installation is there.
std::filesystem::path PastaDicDoPrograma(const QString& pastaPrograma);

} // namespace kvr

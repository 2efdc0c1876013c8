#pragma once
// One running copy per Dic folder. Two copies on the same files would each write its own table over
// the other's features without a word; the second one therefore does not start. Only a live copy keeps
// another out: a lock file that no running copy on this machine holds (empty after a power cut, garbage,
// written on another machine, left by a killed copy) is taken over.
#include <QLockFile>
#include <QString>
#include <filesystem>

namespace kvr {

class TravaPastaDic {
public:
    explicit TravaPastaDic(const std::filesystem::path& pastaDic);

    // Takes the folder for this copy. False when another running copy holds it (OutraCopiaAberta), or
    // when no lock can be made there at all (FalhaAoCriar says why; the program then goes on without
    // one, and a folder it cannot write refuses each change by itself).
    bool Adquire();
    bool Adquirida() const { return trava_.isLocked(); }
    bool OutraCopiaAberta() const { return outraCopia_; }
    // What to tell the user when another copy holds the folder (Portuguese).
    QString Motivo() const;
    // Why the lock could not be made, for the user; empty when it was, or another copy holds it.
    QString FalhaAoCriar() const { return falha_; }

private:
    // Whether a running copy holds the lock file now, as far as this machine can tell.
    bool DonoVivo() const;

    QString pasta_;
    QString caminho_;
    QLockFile trava_;
    bool outraCopia_ = false;
    QString falha_;
};

} // namespace kvr

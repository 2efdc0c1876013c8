#pragma once
// One running copy per Dic folder. Two copies on the same files would each write its own table over
// the other's features without a word; the second one therefore does not start. Two locks keep it out,
// so that one that cannot be had leaves the other: the folder's own lock (flock on Dic itself; on Windows
// a named object of this user's session for that folder), which needs no file and no right to write, and
// the lock file .kvr-desktop.lock in Dic, which says who holds the folder and reaches other machines on a
// shared folder. Only a live copy keeps another out: a lock file that no running copy on this machine
// holds (empty after a power cut, garbage, written on another machine, left by a killed copy) is taken
// over, and an empty folder or a dangling link in its place is replaced.
#include <QLockFile>
#include <QString>
#include <filesystem>

namespace kvr {

class TravaPastaDic {
public:
    explicit TravaPastaDic(const std::filesystem::path& pastaDic);
    ~TravaPastaDic();
    TravaPastaDic(const TravaPastaDic&) = delete;
    TravaPastaDic& operator=(const TravaPastaDic&) = delete;

    // Takes the folder for this copy. False when another running copy holds it (OutraCopiaAberta), or
    // when no lock can be had there at all (FalhaAoCriar says why and what to do; the program then goes
    // on without one, and a folder it cannot write refuses each change by itself).
    bool Adquire();
    bool Adquirida() const { return trava_.isLocked() || pastaTravada_; }
    bool OutraCopiaAberta() const { return outraCopia_; }
    // What to tell the user when another copy holds the folder (Portuguese).
    QString Motivo() const;
    // Why no lock could be had and what to do, for the user; empty when one was, or another copy holds it.
    QString FalhaAoCriar() const { return falha_; }

private:
    enum class TravaDaPasta { Tomada, DeOutraCopia, Indisponivel };
    TravaDaPasta TravaAPasta();
    bool TravaOArquivo(); // the lock file; false with falhaArquivo_ set when it cannot be made
    // Whether a running copy holds the lock file now, as far as this machine can tell.
    bool DonoVivo() const;

    std::filesystem::path pastaDic_;
    QString pasta_;
    QString caminho_;
    QLockFile trava_;
    bool pastaTravada_ = false;
#ifdef _WIN32
    void* objetoDaPasta_ = nullptr; // a HANDLE
#else
    int descritorDaPasta_ = -1;
#endif
    bool outraCopia_ = false;
    QString falha_;
    QString falhaArquivo_;
};

} // namespace kvr

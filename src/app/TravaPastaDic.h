#pragma once
// One running copy per Dic folder. Two copies on the same files would each write its own table over
// the other's features without a word; the second one therefore does not start.
#include <QLockFile>
#include <QString>
#include <filesystem>

namespace kvr {

class TravaPastaDic {
public:
    explicit TravaPastaDic(const std::filesystem::path& pastaDic);

    // Takes the folder for this copy. A lock left by a copy that was killed is taken over. False when
    // another running copy holds it, or when no lock can be made there at all (a folder this user
    // cannot write, where nothing can be changed anyway).
    bool Adquire();
    bool Adquirida() const { return trava_.isLocked(); }
    bool OutraCopiaAberta() const { return outraCopia_; }
    // What to tell the user when another copy holds the folder (Portuguese).
    QString Motivo() const;

private:
    QString pasta_;
    QLockFile trava_;
    bool outraCopia_ = false;
};

} // namespace kvr

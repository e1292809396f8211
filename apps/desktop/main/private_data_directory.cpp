/*
 * Inspects the data directory and sets its mode to 0700 where needed. The checks go from link to
 * file type to owner to mode, so chmod is reached only for a real folder that belongs to the given
 * user.
 */
#include "apps/desktop/main/private_data_directory.h"

#include <sys/stat.h>

namespace tarvek::app {

backend::AppResult<PrivacyNotice> make_data_directory_private(const std::filesystem::path& folder, uid_t user) {
    struct stat info {};
    // lstat describes the link itself; stat would follow it, and the link check below could never
    // match.
    if (::lstat(folder.c_str(), &info) != 0) return PrivacyNotice{};
    if (S_ISLNK(info.st_mode))
        return core::make_unexpected("O diretório de dados do aplicativo é um link simbólico: " + folder.string());
    if (!S_ISDIR(info.st_mode)) return PrivacyNotice{};
    if (info.st_uid != user)
        return core::make_unexpected("O diretório de dados do aplicativo pertence a outro usuário: " + folder.string());
    // The mask includes the setuid, setgid and sticky bits, so 02700 does not pass as already
    // private.
    if ((info.st_mode & 07777) == 0700) return PrivacyNotice{};
    if (::chmod(folder.c_str(), 0700) != 0)
        return core::make_unexpected("Não foi possível tornar privado o diretório de dados do aplicativo: " +
                                     folder.string());
    return PrivacyNotice{"Permissões do diretório de dados ajustadas para 0700: " + folder.string()};
}

}  // namespace tarvek::app

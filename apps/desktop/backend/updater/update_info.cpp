#include "apps/desktop/backend/updater/update_info.h"

#include "apps/desktop/backend/updater/version.h"
#include "core/json/json_writer.h"

namespace tarvek::backend {

UpdateInfo make_update_info(const std::string& current_version, const VersionFile& file, const std::string& setup_url) {
    UpdateInfo info{
        .current_version = current_version,
        .latest_version = file.latest_version.value_or(current_version),
        .download_url = setup_url,
        .release_date = file.released_at,
        .install_blocked = std::nullopt,
    };
    info.has_update = is_newer_version(info.latest_version, info.current_version);
    return info;
}

std::string update_info_to_json(const UpdateInfo& info) {
    std::string out = "{\"current_version\":";
    core::append_json_string(out, info.current_version);
    out += ",\"latest_version\":";
    core::append_json_string(out, info.latest_version);
    out += info.has_update ? ",\"has_update\":true" : ",\"has_update\":false";
    out += ",\"download_url\":";
    core::append_json_string(out, info.download_url);
    out += ",\"release_date\":";
    if (info.release_date)
        core::append_json_string(out, *info.release_date);
    else
        out += "null";
    out += ",\"install_blocked\":";
    if (info.install_blocked)
        core::append_json_string(out, *info.install_blocked);
    else
        out += "null";
    out += '}';
    return out;
}

}  // namespace tarvek::backend

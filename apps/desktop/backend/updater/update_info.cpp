/*
 * Builds the update check's answer from the running version and the parsed version file, and
 * writes it as JSON through a constant field table.
 */
#include "apps/desktop/backend/updater/update_info.h"

#include "apps/desktop/backend/updater/version.h"
#include "core/json/json_fields.h"

namespace tarvek::backend {

namespace {

using core::json_field;

constexpr core::JsonField<UpdateInfo> update_info_fields[] = {
    json_field<&UpdateInfo::current_version>("current_version"),
    json_field<&UpdateInfo::latest_version>("latest_version"),
    json_field<&UpdateInfo::has_update>("has_update"),
    json_field<&UpdateInfo::download_url>("download_url"),
    json_field<&UpdateInfo::release_date>("release_date"),
    json_field<&UpdateInfo::install_blocked>("install_blocked"),
};
constexpr core::JsonRecord<UpdateInfo> update_info_record{"UpdateInfo", update_info_fields};

}  // namespace

UpdateInfo make_update_info(const std::string& current_version, const VersionFile& file, const std::string& setup_url) {
    // has_update is left out of the initializer and set last, because it compares two fields that
    // must be settled first. With no latest version in the file, the current one is compared with
    // itself. install_blocked stays absent here, as this function does not look at the program's
    // folder.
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
    std::string out;
    core::write_record(out, update_info_record, info);
    return out;
}

}  // namespace tarvek::backend

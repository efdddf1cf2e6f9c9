/*
 * Keeps one value per type in a map made on first use, so a seam can be installed even during
 * static initialisation.
 */
#include "platform/SeamContext.h"

#include <unordered_map>

namespace
{

std::unordered_map<std::type_index, std::any>& seams()
{
    static std::unordered_map<std::type_index, std::any> installed;
    return installed;
}

} // namespace

const std::any* SeamContext::find(std::type_index seam)
{
    const auto found = seams().find(seam);
    return found != seams().end() && found->second.has_value() ? &found->second : nullptr;
}

std::any SeamContext::replace(std::type_index seam, std::any value)
{
    // Creates an empty slot for a new seam, which find treats as nothing installed.
    std::any& slot = seams()[seam];
    return std::exchange(slot, std::move(value));
}

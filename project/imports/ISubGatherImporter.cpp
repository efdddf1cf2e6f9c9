/*
 * Keeps one importer pointer for the whole process in a function-local static; installing swaps it
 * without deleting the former.
 */
#include "project/imports/ISubGatherImporter.h"

#include <utility>

namespace
{

ISubGatherImporter*& installed()
{
    static ISubGatherImporter* importer = nullptr;
    return importer;
}

} // namespace

ISubGatherImporter* subGatherImporter()
{
    return installed();
}

ISubGatherImporter* installSubGatherImporter(ISubGatherImporter* importer)
{
    return std::exchange(installed(), importer);
}

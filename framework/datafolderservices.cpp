/*
 * Hands one shared services object to the whole program.
 */
#include "framework/datafolderservices.h"

namespace {
// Null until set; replacing it deletes nothing.
DataFolderServices* g_services = nullptr;
}

DataFolderServices* dataFolderServices()
{
    return g_services;
}

void setDataFolderServices(DataFolderServices* services)
{
    g_services = services;
}

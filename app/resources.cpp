/*
 * Registers the compiled-in resources explicitly, since a linker can drop a static library's
 * unreferenced initialiser.
 */
#include "app/resources.h"

#include <QtCore/QtGlobal>

void initKivoraResources()
{
    Q_INIT_RESOURCE(kivorastudio);
}

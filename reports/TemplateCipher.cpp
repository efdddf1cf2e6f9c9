/*
 * Builds the cipher of template files from the key text compiled in, converting that text just
 * once.
 */
#include "reports/TemplateCipher.h"

#include <QString>

#ifndef QM_TEMPLATE_CIPHER_KEY
#error "QM_TEMPLATE_CIPHER_KEY must name the key text of report templates"
#endif

FileCipher TemplateFileCipher()
{
    static const FileCipherKey key = FileCipherKey::fromText(QStringLiteral(QM_TEMPLATE_CIPHER_KEY));
    return FileCipher(key);
}

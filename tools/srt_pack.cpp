// Packs a report template document (XML) into a report template file (.srt)
// and back:
//   srt_pack pack <template.xml> <template.srt>
//   srt_pack unpack <template.srt> <template.xml>
// The key is the program's own template key, whatever the program folder's
// tender key setting says.
#include "platform/QmError.h"
#include "reports/TemplatePacker.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 || (args[1] != QLatin1String("pack") && args[1] != QLatin1String("unpack"))) {
        std::fprintf(stderr,
            "usage: srt_pack pack <template.xml> <template.srt>\n"
            "       srt_pack unpack <template.srt> <template.xml>\n");
        return 2;
    }
    try {
        if (args[1] == QLatin1String("pack"))
            PackTemplateTo(args[2], args[3]);
        else
            UnpackTemplateTo(args[2], args[3]);
    } catch (const EQmError& e) {
        std::fprintf(stderr, "srt_pack: %s\n", qUtf8Printable(e.userMessage()));
        return 1;
    }
    return 0;
}

#include "campaign/TransferRequest.h"

#include "campaign/TransferError.h"
#include "settings/Text.h"

namespace tintwork {

TransferRequest parseTransferRequest(const QString& operation) {
    // A line break in a name would end the FTP command early and start another.
    if (hasControlCharacter(operation))
        throw TransferError(QStringLiteral("The operation holds a control character."));
    const qsizetype verbEnd = operation.indexOf(u' ');
    const QString verb = verbEnd < 0 ? operation : operation.left(verbEnd);
    const QString rest = verbEnd < 0 ? QString() : operation.mid(verbEnd + 1);

    if (verb.compare(QLatin1String("CLOSE"), Qt::CaseInsensitive) == 0 && rest.trimmed().isEmpty())
        return {TransferRequest::Kind::Close, {}, {}};
    if (verb.compare(QLatin1String("PUT"), Qt::CaseInsensitive) == 0) {
        // The remote name has no spaces, so the last space ends the local path.
        const qsizetype split = rest.lastIndexOf(u' ');
        if (split > 0 && split + 1 < rest.size())
            return {TransferRequest::Kind::Put, rest.left(split), rest.mid(split + 1)};
        throw TransferError(
            QStringLiteral("PUT needs a local file and a remote file name, separated by a space."));
    }
    throw TransferError(QStringLiteral("The operation \"%1\" is not supported.").arg(operation));
}

} // namespace tintwork

/*
 * Screens targets from outside before they reach open_in_explorer. A web address must parse
 * strictly as http or https with a host, and a local path must start with "/" and hold no NUL.
 * Both are passed on as fully encoded URLs.
 */
#include "components/safe_open.h"

#include <QDir>
#include <QUrl>

#include "components/open_in_explorer.h"

namespace tarvintel_ui::components {
namespace {

bool is_web_url(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

}  // namespace

bool open_web_address(const QString& address) {
    // StrictMode marks the URL invalid on stray characters instead of repairing them, so
    // is_web_url refuses such text.
    const QUrl url(address, QUrl::StrictMode);
    if (!is_web_url(url)) return false;
    open_in_explorer(url.toString(QUrl::FullyEncoded));
    return true;
}

bool open_local_path(const QString& path) { return open_local_path_reporting(path).isEmpty(); }

QString open_local_path_reporting(const QString& path) {
    // A leading "/" only: Qt also calls ":/..." resource paths absolute.
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(u'\0'))) {
        return QStringLiteral("不是绝对路径：%1").arg(path);
    }
    // cleanPath folds "." and ".." segments and doubled slashes before fromLocalFile turns the
    // path into a file: URL.
    return open_in_explorer_reporting(QUrl::fromLocalFile(QDir::cleanPath(path)).toString(QUrl::FullyEncoded));
}

}  // namespace tarvintel_ui::components

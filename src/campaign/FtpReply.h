#pragma once

#include <QString>

namespace tintwork {

// The data port a server's reply line names: the reply to PASV
// ("227 ... (h1,h2,h3,h4,p1,p2)", each number 0..255) or to EPSV
// ("229 ... (|||port|)", 1..65535); 0 for any other line, or when a number is
// out of its range. Lives in the transfer's module.
int dataPortOf(const QString& line);

} // namespace tintwork

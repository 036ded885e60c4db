// LaunchFile: hands a document or a web address to the program the user's desktop opens it with.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace quor {

// Opens `file` with the application the desktop associates with it, or, when `argument` is a web
// address, opens that address in the user's default web browser (the file then only names what
// kind of program to use and need not exist). A "file:" address is taken as its path.
// Messages (warnings): "Could not find the file:" CR LF the file, when it does not exist;
// "Could not find the application." when the desktop has no program for it; "Could not start "
// "application" when the program could not be started.
// Returns true when the document or address was handed over; false after one of the messages.
bool LaunchFile(const QString& file, const QString& argument);

// The seam: how a document or address is opened (default QDesktopServices::openUrl) and how the
// program the desktop uses for a file is found (default: its MIME type's default application
// from xdg-mime; empty when there is none). Each setter returns the previous function; an empty
// function restores the default.
using UrlOpener = std::function<bool(const QUrl& url)>;
using ApplicationFinder = std::function<QString(const QString& path)>;
UrlOpener SetUrlOpener(UrlOpener opener);
ApplicationFinder SetApplicationFinder(ApplicationFinder finder);

}  // namespace quor

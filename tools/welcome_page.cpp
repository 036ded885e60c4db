// The welcome page of a new notebook, kept as plain ASCII HTML with CR LF line ends.
#include "tools/welcome_page.h"

namespace quor {

// The page's title; the same words open kWelcomeText as its h1 heading, so the title and the first
// thing the page shows agree.
const std::string_view kWelcomeTitle = "Welcome to Quorvane";

// Adjacent string literals join into one constant with static storage, so this view stays valid
// for the whole run. Every line ends in \r\n except the last, which has no line end at all.
// Characters that HTML would read as markup, and the dash, are written as entities (&gt; for the
// menu arrows, &ndash; in the search list), which keeps the whole text plain ASCII. Its one link,
// quor:1, points at page 1, the page this text calls itself.
const std::string_view kWelcomeText =
    "<h1>Welcome to Quorvane</h1>\r\n"
    "<p>This notebook keeps your notes as <b>pages</b>. This is page 1, your <b>home page</b>:\r\n"
    "<b>Go &gt; Home Page</b> always brings you back here. Every page has a number, a title\r\n"
    "and its text.</p>\r\n"
    "<h2>Writing</h2>\r\n"
    "<p>Choose <b>Edit &gt; Here</b> to write on the page you are reading, right where it is shown.\r\n"
    "Type, format with the <b>Format</b> and <b>Insert</b> menus, then choose <b>Edit &gt; Done</b>\r\n"
    "to store the page. <b>Page &gt; New</b> starts a new page of its own.</p>\r\n"
    "<h2>Links between pages</h2>\r\n"
    "<p>A link to another page has the address <b>quor:</b> followed by the page number, so\r\n"
    "<a href=\"quor:1\">quor:1</a> leads here. To make one, open the page you want to point to and\r\n"
    "choose <b>Page &gt; Set As Target</b>; then, while editing another page, select some words and\r\n"
    "choose <b>Insert &gt; Link To Target</b>. <b>Go &gt; Back</b> returns to the page you came from,\r\n"
    "and <b>Go &gt; Page Number</b> jumps to any page by its number.</p>\r\n"
    "<h2>Chains of pages</h2>\r\n"
    "<p>Pages can follow each other like the pages of a chapter. <b>Page &gt; Attach</b> starts a new\r\n"
    "page that comes right after the one you are reading. Move along a chain with <b>Go &gt; Next</b>\r\n"
    "and <b>Go &gt; Previous</b>; <b>View &gt; Attached Pages</b> lists the whole chain.</p>\r\n"
    "<h2>Finding words</h2>\r\n"
    "<p>Type words into the search box on the toolbar and press Enter. You get the pages that hold\r\n"
    "all of them. You can also write:</p>\r\n"
    "<ul>\r\n"
    "<li><b>tea AND cake</b> &ndash; pages with both words (the same as <b>tea cake</b>)</li>\r\n"
    "<li><b>tea OR coffee</b> &ndash; pages with either word</li>\r\n"
    "<li><b>tea NOT green</b> &ndash; pages with tea but without green</li>\r\n"
    "<li><b>(tea OR coffee) AND cake</b> &ndash; parentheses group words</li>\r\n"
    "<li><b>grow?</b> &ndash; a question mark after a word finds every word that begins with it:\r\n"
    "grow, grows, growing, growl...</li>\r\n"
    "</ul>\r\n"
    "<h2>Reminders and marks</h2>\r\n"
    "<p><b>Page &gt; Set Reminder Date</b> gives a page a date; from that day on it shows up in\r\n"
    "<b>View &gt; Reminders</b> when you start Quorvane. <b>Page &gt; Mark</b> puts the page you are\r\n"
    "reading on a short list of up to 20 pages that you want at hand; <b>View &gt; Marked Pages</b>\r\n"
    "shows that list.</p>\r\n"
    "<p>You can change or replace this page as you like. Happy writing!</p>";

}  // namespace quor

/*
 * Table tests for DecideSave and SavedPageWordBlock. Each decision row fills a SavePageInput and
 * checks the action, the optional text and, for writes, the title. Each block row checks the exact
 * word index update produced after a write.
 */
#include "editor/core/save_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quor {
namespace {

// One DecideSave case: the inputs first, then the expected action, the text (empty when none is
// given) and the title.
struct DecideRow {
  const char* name;
  int page_source;
  bool pending, title_changed;
  const char* body_utf8;
  const char* title_utf8;
  const char* shown_text;
  const char* shown_title;
  // Compared with the decision's action in every row.
  SaveAction action;
  std::optional<std::string> text;
  // Compared only when the action is kWrite. The other rows leave it empty.
  const char* title;
};

// clang-format off
const DecideRow kDecide[] = {
    {"not a page", 3, true, true, "<p>x</p>", "T", "", "T", SaveAction::kNothing, {}, ""},
    {"list page, nothing pending", 1, false, false, "", "T", "", "", SaveAction::kNothing, {}, ""},
    {"list page with pending edits", 1, true, false, "<p>x</p>", "T", "", "",
     SaveAction::kNotSavingHtml, {}, ""},
    {"file with pending edits", 0, true, false, "", "", "", "", SaveAction::kNotSavingHtml, {},
     ""},
    {"unchanged", 2, true, false, "<p>Three</p>", "Page three", "<p>Three</p>", "Page three",
     SaveAction::kNothing, {}, ""},
    {"not read back", 2, false, false, "<p>other</p>", "Page three", "<p>Three</p>",
     "Page three", SaveAction::kNothing, {}, ""},
    {"compared exactly, case included", 2, true, false, "<P>Three</P>", "Page three",
     "<p>Three</p>", "Page three", SaveAction::kWrite, "<P>Three</P>", "Page three"},
    {"text changed", 2, true, false, "<p><b>Three</b></p>", "Page three", "<p>Three</p>",
     "Page three", SaveAction::kWrite, "<p><b>Three</b></p>", "Page three"},
    {"title only", 2, true, true, "<p>Three</p>", "New title", "<p>Three</p>", "Page three",
     SaveAction::kWrite, {}, "New title"},
    {"title only, body not read back", 2, false, true, "", "New title", "<p>Three</p>",
     "Page three", SaveAction::kWrite, {}, "New title"},
    {"Greek read back as stored", 2, true, false, "<p>\xCE\xB1\xCE\xB2\xCE\xB3 caf\xC3\xA9</p>",
     "T", "<p>&#945;&#946;&#947; caf\xE9</p>", "T", SaveAction::kNothing, {}, ""},
    {"Greek added", 2, true, false, "<p>\xCE\xA9</p>", "T", "<p>O</p>", "T", SaveAction::kWrite,
     "<p>&#937;</p>", "T"},
    {"Windows-1252 characters stored as bytes", 2, true, false,
     "<p>\xE2\x82\xAC 5 \xE2\x80\x94 na\xC3\xAFve</p>", "T", "", "T", SaveAction::kWrite,
     "<p>\x80 5 \x97 na\xEFve</p>", "T"},
    {"Greek title kept as character references", 2, false, true, "", "\xCE\x94\xCE\xB5 notes",
     "<p>x</p>", "Notes", SaveAction::kWrite, {}, "&#916;&#949; notes"},
    {"a reference typed into the title stays text", 2, false, true, "", "&#960; & more",
     "<p>x</p>", "Notes", SaveAction::kWrite, {}, "&#38;#960; & more"},
    {"new empty page left empty", 2, true, false, "", "", "", "", SaveAction::kNothing, {}, ""},
};
// clang-format on

TEST(SavePageTest, DecideSave) {
  // The input's views point at the row's literals, which outlive each DecideSave call.
  for (const DecideRow& row : kDecide) {
    SCOPED_TRACE(row.name);
    SavePageInput in;
    in.page_source = row.page_source;
    in.edit_pending = row.pending;
    in.title_changed = row.title_changed;
    in.body_utf8 = row.body_utf8;
    in.title_utf8 = row.title_utf8;
    in.shown_text = row.shown_text;
    in.shown_title = row.shown_title;
    const SaveDecision d = DecideSave(in);
    EXPECT_EQ(d.action, row.action);
    // The optional is compared as a whole, so a row that expects no text fails if text is set, as
    // in title-only writes.
    EXPECT_EQ(d.text, row.text);
    if (row.action == SaveAction::kWrite) {
      EXPECT_EQ(d.title, row.title);
    }
  }
}

// One SavedPageWordBlock case: the page as shown, the body read back, the title stored after the
// write, and the exact block expected.
struct BlockRow {
  const char* name;
  const char* shown_title;
  const char* shown_text;
  const char* body_utf8;
  bool pending;
  const char* stored_title;
  bool encrypted;
  const char* block;
};

// In each expected block, the words going out follow "$-" and the words coming in follow "$+".
// Words are upper case and in order, each line ends in CR LF, and the block ends with "$U" and the
// record number.
const BlockRow kBlocks[] = {
    {"text changed: old words out, new words in", "Notes", "<p>alpha beta</p>",
     "<p>alpha <b>gamma</b></p>", true, "Notes", false,
     "$-\r\nALPHA\r\nBETA\r\nNOTES\r\n$+\r\nALPHA\r\nGAMMA\r\nNOTES\r\n$U7\r\n"},
    {"title only: the text's words on both sides", "Old name", "<p>alpha</p>", "<p>alpha</p>", true,
     "New name", false, "$-\r\nALPHA\r\nNAME\r\nOLD\r\n$+\r\nALPHA\r\nNAME\r\nNEW\r\n$U7\r\n"},
    {"title only, body not read back", "Old name", "<p>alpha</p>", "", false, "New name", false,
     "$-\r\nALPHA\r\nNAME\r\nOLD\r\n$+\r\nALPHA\r\nNAME\r\nNEW\r\n$U7\r\n"},
    {"encrypted: title words only", "Secret page", "<p>hidden words</p>", "<p>other words</p>",
     true, "Secret note", true, "$-\r\nPAGE\r\nSECRET\r\n$+\r\nNOTE\r\nSECRET\r\n$U7\r\n"},
    {"Greek words in the stored form", "T", "", "<p>\xCE\xB1\xCE\xB2 word</p>", true, "T", false,
     "$-\r\nT\r\n$+\r\nT\r\nWORD\r\n$U7\r\n"},
};

TEST(SavePageTest, WordBlockAfterAWrite) {
  for (const BlockRow& row : kBlocks) {
    SCOPED_TRACE(row.name);
    SavePageInput in;
    // Every row is a notebook page with a changed title, so each one leads to a write. The ASSERT
    // checks this before the block is compared.
    in.page_source = 2;
    in.edit_pending = row.pending;
    in.title_changed = true;
    in.body_utf8 = row.body_utf8;
    // The title box gets the row's stored title, so the decided title matches the stored_title
    // passed below.
    in.title_utf8 = row.stored_title;
    in.shown_text = row.shown_text;
    in.shown_title = row.shown_title;
    // The block is built from the actual decision, so title-only rows exercise the fallback to the
    // shown text.
    const SaveDecision d = DecideSave(in);
    ASSERT_EQ(d.action, SaveAction::kWrite);
    // Record 7 appears as "$U7" at the end of each expected block.
    EXPECT_EQ(SavedPageWordBlock(in, d, row.stored_title, row.encrypted, 7), row.block);
  }
}

}  // namespace
}  // namespace quor

// The menu editor's screens and actions, each working on the Session.
#pragma once

#include "session.h"

namespace vntx::menuedit {

// The command table: the home screen, until the program ends.
void RunCommandTable(Session& s);
void DrawCommandTable(const Session& s);

// Editing of one line's command (Type column); `asNew` for a line just
// inserted or appended. False when the sysop backed out with Esc.
bool ChooseCommand(Session& s, int line, bool asNew);
// Enter on a column of the current row.
void EditField(Session& s);
void InsertLine(Session& s);
void RemoveLine(Session& s, int line);

// The pull-down bar on top of the table.
void RunPullDown(Session& s);
void EditSetup(Session& s);

// Text editor, simulation, file view, help.
void RunTextEditor(Session& s);
void RunSimulation(Session& s);
// A key as the simulation would take it; only lines with a command below
// `commandLimit` act. True when a menu was loaded or a file shown.
bool SimulateKey(Session& s, int key, int commandLimit, bool* loggedOut);
// Shows a display file on a cleared screen (name completed with the text
// directory and ".ANS", falling back to ".ASC"); false when there is none.
bool ViewDisplayFile(Session& s, const std::string& name);
void ViewTextItem(Session& s);
void RunEditorItem(Session& s);
void ShowMenuHelp();
void ShowTextHelp();

// The sysop's shell and editors.
void RunShell(Session& s, bool fromTable);
// Runs the command text's program with `path` as one more argument;
// reports what cannot be started.
void RunEditorCommand(const std::string& command, const std::string& path);

// Alternatives to keys that terminals keep for themselves (the Linux
// console switches consoles on Alt-F1..Alt-F10).
bool IsHelpKey(unsigned key);

}  // namespace vntx::menuedit

#pragma once
// Velkaro's side of the report base: the print switches come from section
// "Runtime" of Velkaro's INI file and the title block names the open client.
// Talvero does not link this file.

// Call once at start-up, after the program-wide values exist.
void installVelkaroReportEnvironment();

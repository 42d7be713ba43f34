#pragma once

namespace standin {

// A program run without a test inside (verdanta.exe) is driven through the file that
// WEBVIEW2_STANDIN_ACTIONS names: the test appends lines, and the UI thread carries out each
// complete one, in order, a moment after it was written:
//   post VIEW SOURCE MESSAGE     the page of VIEW posts MESSAGE (the rest of the line, as a
//                                string) from a document at SOURCE
//   navigate VIEW URI USER       the page of VIEW navigates to URI, by the user's gesture if USER
//                                is 1
//   outcome URI SUCCESS WEB_ERROR_STATUS HTTP_STATUS   how a top-level load of URI ends
// An unknown line is noted in the journal. Starts once, on the thread that calls it first.
void follow_scripted_actions();

}  // namespace standin

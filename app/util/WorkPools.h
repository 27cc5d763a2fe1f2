// The app's own thread pools. Qt paints and converts large images on the
// global pool and waits for it on the UI thread, so the app's long work
// (engine calls, file reading, decoding) never runs there: a slow or
// blocked task of ours would stall painting, and on a one-CPU machine the
// global pool has a single thread.
#pragma once

#include <QThreadPool>

namespace workpools {

// Engine work, decoding and other tasks that take time. Never fewer than two
// threads, so one long task leaves room for the next.
QThreadPool* background();

// Reading saved files at start-up; separate so that loading the album never
// waits behind generation or classification.
QThreadPool* storage();

// Waits for every task of both pools. The application object calls it as it
// starts to end, while the toolkit's image, font and plugin support that
// tasks use still exists.
void finishAll();

}  // namespace workpools

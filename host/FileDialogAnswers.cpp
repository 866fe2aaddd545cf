/*
 * Gives the whole process one shared file dialog answer queue, made on first call.
 */
#include "host/FileDialogAnswers.h"

TFileDialogAnswers& PageFileDialogAnswers() {
  static TFileDialogAnswers answers;
  return answers;
}

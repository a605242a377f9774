// CWaitCursor: the busy pointer for the life of the object, over every
// window of the program (the framework's wait cursor). Nothing without a
// graphical application.
#pragma once

#include <QCursor>
#include <QGuiApplication>

class CWaitCursor {
 public:
  CWaitCursor() : m_active(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (m_active) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~CWaitCursor() {
    if (m_active) QGuiApplication::restoreOverrideCursor();
  }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;

 private:
  bool m_active;
};

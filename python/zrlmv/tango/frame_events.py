"""The thread that pushes a camera device's frame events.

Tango takes the device's monitor for every push, and a command holds that monitor while it runs.
Frames come from the source's reader thread, which the Stop command waits for; were the reader
to push, Stop and the push would wait for each other until Tango's monitor time-out and the
frame's events would be lost. So the reader only queues frames, and this thread pushes them
once the device is free, in order.
"""

from __future__ import annotations

import collections
import threading
from typing import Callable, ContextManager, Optional

import tango

from .camera_source import Frame

QUEUE_FRAMES = 32  # frames waiting while a long command holds the device; older ones are dropped


class FrameAnnouncer:
    def __init__(self, push: Callable[[Frame], None], monitor: Callable[[], ContextManager],
                 name: str) -> None:
        self._push = push
        self._monitor = monitor  # the device's monitor, taken around each push
        self._waiting: collections.deque = collections.deque(maxlen=QUEUE_FRAMES)
        self._changed = threading.Condition()
        self._closed = False
        self.dropped = 0  # frames whose events were never pushed (full queue, failed push)
        self._thread = threading.Thread(target=self._run, name=name, daemon=True)
        self._thread.start()

    def announce(self, frame: Frame) -> None:
        """Queues the frame's events; never waits for the device."""
        with self._changed:
            if len(self._waiting) == QUEUE_FRAMES:
                self.dropped += 1
            self._waiting.append(frame)
            self._changed.notify()

    def close(self) -> None:
        """Ends the pushes; called with the device's monitor held (delete_device), so it does
        not wait for the thread, which checks the flag under that monitor before each push."""
        with self._changed:
            self._closed = True
            self._waiting.clear()
            self._changed.notify()

    def _next(self) -> Optional[Frame]:
        with self._changed:
            self._changed.wait_for(lambda: self._waiting or self._closed)
            return None if self._closed else self._waiting.popleft()

    def _run(self) -> None:
        with tango.EnsureOmniThread():
            while (frame := self._next()) is not None:
                self._push_when_free(frame)

    def _push_when_free(self, frame: Frame) -> None:
        while not self._closed:
            monitor = self._monitor()
            try:
                monitor.__enter__()
            except tango.DevFailed:  # a long command held the device past Tango's time-out
                continue
            try:
                if not self._closed:
                    self._push(frame)
            except tango.DevFailed:
                self.dropped += 1
            finally:
                monitor.__exit__(None, None, None)
            return

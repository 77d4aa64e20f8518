"""The work of a run on a fixed number of workers: building mutants and running their tests. A worker
takes the first test still to run of the earliest built mutant, so the tests of one mutant spread over
the free workers and a mutant ends as soon as one of them fails; it builds the next mutant when no test
is free to run. A quick test never runs for two mutants at once (some write files of fixed names beside
their binary), nor any beside a test sharing one of its RESOURCE_LOCKs (locks_of(test) says which hold)."""
import threading

LONG_TEST_SECONDS = 10


class Mutation:
    """A mutant on its way: built (or not), its tests left to run, and what became of it."""

    def __init__(self, number, mutant, library, tests):
        self.number = number
        self.mutant = mutant
        self.library = library
        self.pending = list(tests)
        self.running = 0
        self.built = False
        self.finished = False


class Scheduler:
    def __init__(self, mutations, workers, build, test, finish, locks_of):
        """build(mutation) -> None when it can be tested, else (outcome, detail);
        test(mutation, test) -> 'passed', 'failed' or 'timed out'; finish(mutation) once it is decided."""
        self.waiting = list(mutations)  # not built yet
        self.active = []  # built, tests left
        self.workers = workers
        self.build, self.test, self.finish = build, test, finish
        self.busy = set()
        self.condition = threading.Condition()
        self.error = None
        self.locks_of = locks_of

    def _keys(self, test):
        # The tests that write files of fixed names beside their binary are quick unit tests; the long ones
        # (the programs' scenarios) keep their files in TEST_TMPDIR, which is the mutant's own, and may run
        # for several mutants at once: else every survivor would wait its turn for each of them.
        own = ["test:" + test.name] if test.seconds < LONG_TEST_SECONDS else []
        return own + ["lock:" + lock for lock in self.locks_of(test)]

    def _next(self):
        """('test', mutation, test), ('build', mutation) or None when all is done; waits for work."""
        while True:
            if self.error:
                return None
            for mutation in self.active:
                for test in mutation.pending:
                    if not any(k in self.busy for k in self._keys(test)):
                        mutation.pending.remove(test)
                        mutation.running += 1
                        self.busy.update(self._keys(test))
                        return "test", mutation, test
            # Build ahead only while the built ones keep the workers busy.
            if self.waiting and len(self.active) < self.workers:
                return "build", self.waiting.pop(0), None
            if not self.waiting and not self.active:
                return None
            self.condition.wait()

    def _decide(self, mutation, outcome, detail):
        mutation.finished = True
        mutation.mutant.outcome, mutation.mutant.detail = outcome, detail
        mutation.pending = []

    def _done_with(self, mutation):
        """Called with the lock held once nothing of the mutation runs any more."""
        if mutation.running == 0 and (mutation.finished or not mutation.pending):
            if not mutation.finished:
                self._decide(mutation, "survived", "")
            if mutation in self.active:
                self.active.remove(mutation)
            self.finish(mutation)

    def _work(self):
        while True:
            with self.condition:
                task = self._next()
            if task is None:
                with self.condition:
                    self.condition.notify_all()
                return
            kind, mutation, test = task
            try:
                if kind == "build":
                    failure = self.build(mutation)
                    with self.condition:
                        if failure:
                            self._decide(mutation, *failure)
                            self.finish(mutation)
                        else:
                            mutation.built = True
                            self.active.append(mutation)
                            self.active.sort(key=lambda m: m.number)
                            self._done_with(mutation)
                        self.condition.notify_all()
                else:
                    outcome = "passed"
                    try:
                        if not mutation.finished:
                            outcome = self.test(mutation, test)
                    finally:
                        with self.condition:
                            self.busy.difference_update(self._keys(test))
                            mutation.running -= 1
                            if outcome != "passed" and not mutation.finished:
                                self._decide(mutation, "caught" if outcome == "failed" else outcome, test.name)
                            self._done_with(mutation)
                            self.condition.notify_all()
            except BaseException as error:  # a fault of the tool: stop the run, say it
                with self.condition:
                    self.error = self.error or error
                    self.condition.notify_all()
                return

    def run(self):
        threads = [threading.Thread(target=self._work) for _ in range(self.workers)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        if self.error:
            raise self.error

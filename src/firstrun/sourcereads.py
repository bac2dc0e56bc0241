# Run by Marvane with the tool's own Python, isolated (-I -S), after a run that
# succeeded. It opens no file: Marvane hands it, on standard input, the tool's Analysis
# table and then the sources of the script's own modules, read only when they are the
# user's or the system's. It parses them and never runs them; it looks only at the names
# in the modules' folders and the working folder, and at what a string there names. Each
# piece that it is given is a frame: its length in decimal, a line break, its bytes; a
# list is its count, then its items. What it says is fields, each ended by a NUL, a list
# of them by an empty one (no field is empty).
#
# In: the folders to leave out (the environment, the tool's own), the spec file, the
# working folder; the table; the executable's (EXE-00.toc). Out: the scripts and modules that the tool took from the
# scripts' folders. In: each module's source. Out: what they name beside them that the
# executable will not carry, then the uses of the console, each as six frames: the
# module, the line, the path or use, the folder it goes to in the executable, the line
# for the spec's datas, and 1 for a folder plus 2 when found from the working folder
# only.
import ast
import bisect
import os
import sys

LIMIT = 1 << 24
MOST = 400
STREAMS = ("stdin", "stdout", "stderr")
WRITES = ("write", "writelines", "flush", "fileno", "buffer")
WINDOWS = sys.platform == "win32"
SEPARATORS = "/\\" if WINDOWS else "/"


def text(data):
    return data.decode("utf-8", "surrogateescape")


def put(out, value):
    out.write(str(value).encode("utf-8", "surrogateescape") + b"\0")


def put_places(out, places):
    for place in places:
        for field in (place + [".", ".", 0])[:6]:
            put(out, field)
    out.write(b"\0")


def frames(stream):
    return [text(frame(stream)) for _ in range(number(stream))]


def number(stream):
    value = frame(stream)
    if not value.isdigit():
        sys.exit(0)
    return int(value)


def frame(stream):
    line = stream.readline(32)
    size = int(line) if line.strip().isdigit() else -1
    if size < 0 or size > LIMIT:
        sys.exit(0)
    data = stream.read(size)
    if len(data) != size:
        sys.exit(0)
    return data


def entries(value, found):
    # The table's entries are (name, path, kind) wherever they lie in it.
    if isinstance(value, (list, tuple)):
        if (len(value) == 3 and all(isinstance(part, str) for part in value)
                and value[2] in ("PYSOURCE", "PYMODULE", "DATA")):
            found.append(value)
        else:
            for part in value:
                entries(part, found)
    return found


def slash(path):
    return path.replace("\\", "/") if WINDOWS else path


def folded(path):
    return slash(path).lower() if WINDOWS else path


def inside(path, folder):
    return path == folder or path.startswith(folder.rstrip("/") + "/")


def names(folder):
    try:
        return set(os.listdir(folder))
    except OSError:
        return set()


def python_source(path, folder):
    if folder:
        return (os.path.basename(path) == "__pycache__"
                or any(os.path.exists(path + "/" + name) for name in ("__init__.py", "pyvenv.cfg")))
    return path.lower().endswith((".py", ".pyw", ".pyc"))


def beside(strings, modules, datas, outside, spec, working):
    """What the strings name that the executable will not carry, a thing once."""
    found = []
    carried = [folded(path) for path in datas] + [folded(path) for path, root in modules]
    for index, line, value in strings:
        value = slash(value)
        if (os.path.isabs(value) or value[1:2] == ":" or ".." in value.split("/")):
            continue
        path, root = modules[index]
        folder = slash(path).rsplit("/", 1)[0]
        for base in (folder, working):
            path = slash(os.path.normpath(base + "/" + value))
            here = folded(path)
            if here == folded(base) or not os.path.exists(path):
                continue
            is_folder = os.path.isdir(path)
            if (python_source(path, is_folder) or here == folded(spec)
                    or any(inside(here, skip) or inside(skip, here) for skip in outside)):
                continue
            if not any(inside(data, here) for data in carried):
                target = path if is_folder else path.rsplit("/", 1)[0]
                dest = (target[len(root) + 1:] if inside(folded(target), folded(root))
                        else "") or "."
                specs = slash(spec).rsplit("/", 1)[0]
                source = path[len(specs) + 1:] if inside(here, folded(specs)) else path
                working_only = base is working and not inside(here, folded(folder))
                found.append([index, line, path, dest, repr((source, dest)),
                              is_folder + 2 * working_only])
            break
    kept, seen = [], set()
    for entry in found:
        if folded(entry[2]) not in seen:
            seen.add(folded(entry[2]))
            kept.append(entry)
    # What a folder named holds goes with it.
    return [entry for entry in kept
            if not any(other[5] & 1 and other is not entry
                       and inside(folded(entry[2]), folded(other[2])) for other in kept)]


def own_modules(table, outside):
    found = entries(table, [])
    scripts = [path for name, path, kind in found if kind == "PYSOURCE"]
    folders = []
    for path in scripts:
        folder = folded(path).rsplit("/", 1)[0]
        parts = folder.split("/")
        if ("site-packages" in parts or "dist-packages" in parts
                or any(inside(folder, skip) for skip in outside)):
            continue
        if folder not in folders:
            folders.append(folder)
    modules = []
    for name, path, kind in found:
        if kind == "DATA" or (kind == "PYMODULE" and not path.endswith((".py", ".pyw"))):
            continue
        here = folded(path)
        parts = here.split("/")
        if ("site-packages" in parts or "dist-packages" in parts
                or any(inside(here, skip) for skip in outside)):
            continue
        if not any(inside(here, folder) for folder in folders):
            continue
        # The folder that the module is imported from: what its __file__ is beside, once
        # the executable runs, is beside it there.
        root = slash(path)
        depth = (name.count(".") + (root.endswith("/__init__.py")) if kind == "PYMODULE"
                 else 0)
        root = root.rsplit("/", 1 + depth)[0]
        if [path, root] not in modules:
            modules.append([path, root])
    datas = [path for name, path, kind in found if kind == "DATA"]
    return modules, datas


def lines_of(source, words):
    """The lines on which one of `words` stands, in order; None when that cannot be told
    from the bytes."""
    if b"\r" in source and source.count(b"\r") != source.count(b"\r\n"):
        return None
    starts = [0]
    at = source.find(b"\n")
    while at >= 0:
        starts.append(at + 1)
        at = source.find(b"\n", at + 1)
    found = set()
    for word in words:
        at = source.find(word)
        while at >= 0:
            found.add(bisect.bisect_right(starts, at))
            at = source.find(word, at + len(word))
    return sorted(found)


def within(statements, lines, out):
    """The nodes of the statements that stand on one of `lines`: a module is walked only
    where something may be named."""
    for statement in statements:
        start = min([statement.lineno] + [decorator.lineno for decorator in
                                          getattr(statement, "decorator_list", [])])
        end = getattr(statement, "end_lineno", None) or statement.lineno
        at = bisect.bisect_left(lines, start)
        if at == len(lines) or lines[at] > end:
            continue
        out.append(statement)
        for field, value in ast.iter_fields(statement):
            if isinstance(value, list) and value and isinstance(value[0], ast.stmt):
                within(value, lines, out)
            elif isinstance(value, list):
                for item in value:
                    if isinstance(item, ast.AST):
                        out.extend(ast.walk(item))
            elif isinstance(value, ast.AST):
                out.extend(ast.walk(value))
    return out


class Reads:
    def __init__(self, names):
        self.names = names
        self.strings = []
        self.console = []
        self.handled = set()

    def candidate(self, text):
        if not text or len(text) > 1024 or "\n" in text or "\0" in text:
            return False
        first = text
        for separator in SEPARATORS:
            first = first.replace(separator, "/")
        while first.startswith("./"):
            first = first[2:]
        return first.split("/", 1)[0] in self.names

    def scan(self, index, tree, lines=None):
        sys_names = {"sys"}
        streams = {}
        # Imports first: which names stand for sys and its streams.
        nodes = list(ast.walk(tree)) if lines is None else within(tree.body, lines, [])
        for node in nodes:
            if isinstance(node, ast.Import):
                for alias in node.names:
                    if alias.name == "sys":
                        sys_names.add(alias.asname or "sys")
            elif isinstance(node, ast.ImportFrom) and node.module == "sys":
                for alias in node.names:
                    if alias.name in STREAMS:
                        streams[alias.asname or alias.name] = alias.name

        def stream(node):
            if (isinstance(node, ast.Attribute) and node.attr in STREAMS
                    and isinstance(node.value, ast.Name) and node.value.id in sys_names):
                return node.attr
            if isinstance(node, ast.Name) and node.id in streams:
                return streams[node.id]
            return None

        def shown(node):
            return "sys." + stream(node)

        seen = set()
        for node in nodes:
            kind = type(node)
            if kind is ast.Constant:
                if isinstance(node.value, str) and node.value not in seen:
                    seen.add(node.value)
                    if self.candidate(node.value):
                        self.strings.append([index, node.lineno, node.value])
            elif kind is ast.BinOp and isinstance(node.op, ast.Div):
                # Path(__file__).parent / "assets" / "player.txt"
                parts = []
                while (isinstance(node, ast.BinOp) and isinstance(node.op, ast.Div)
                       and isinstance(node.right, ast.Constant)
                       and isinstance(node.right.value, str)):
                    parts.insert(0, node.right.value)
                    node = node.left
                self.joined(index, parts, node)
            elif kind is ast.Call:
                func = node.func
                if isinstance(func, ast.Name) and func.id == "input":
                    self.console.append([index, node.lineno, "input()", "stdin"])
                elif isinstance(func, ast.Attribute) and func.attr == "join":
                    parts = []
                    for argument in node.args:
                        if (isinstance(argument, ast.Constant)
                                and isinstance(argument.value, str)):
                            parts.append(argument.value)
                        else:
                            self.joined(index, parts, node)
                            parts = []
                    self.joined(index, parts, node)
                for argument in node.args:
                    if stream(argument) == "stdin":
                        self.console.append([index, argument.lineno, shown(argument), "stdin"])
            elif kind is ast.Attribute:
                which = stream(node.value)
                if which and (which == "stdin" or node.attr in WRITES):
                    use = shown(node.value) + "." + node.attr
                    if node.attr not in ("buffer",):
                        use += "()"
                    self.console.append([index, node.lineno, use, which])
                elif stream(node) and isinstance(node.ctx, ast.Store):
                    # The script puts something of its own in the stream's place.
                    self.handled.add(stream(node))
            elif kind is ast.Compare:
                # "if sys.stdout is None": the script knows.
                for side in [node.left] + node.comparators:
                    if stream(side):
                        self.handled.add(stream(side))
            elif kind is ast.For and stream(node.iter) == "stdin":
                self.console.append([index, node.iter.lineno, shown(node.iter), "stdin"])

    def joined(self, index, parts, node):
        if len(parts) > 1:
            text = "/".join(parts)
            if self.candidate(text):
                self.strings.append([index, node.lineno, text])


def main():
    stream = sys.stdin.buffer
    out = sys.stdout.buffer
    outside = [folded(path) for path in frames(stream)]
    spec = slash(text(frame(stream)))
    working = slash(text(frame(stream)))
    try:
        table = ast.literal_eval(text(frame(stream)))
    except (ValueError, SyntaxError, TypeError, MemoryError, RecursionError):
        table = []
    # The executable's own table: its second field says whether it has a console.
    try:
        executable = ast.literal_eval(text(frame(stream)))
    except (ValueError, SyntaxError, TypeError, MemoryError, RecursionError):
        executable = ()
    has_console = (isinstance(executable, tuple) and len(executable) > 1
                   and executable[1] is True)
    modules, datas = own_modules(table, outside)
    for path, root in modules:
        put(out, path)
    out.write(b"\0")
    out.flush()
    if not modules:
        return
    # A string that names something in a module's folder or the working folder begins
    # with a name there.
    folders = {}
    here_names = names(working)
    reads = Reads(set())
    for index in range(len(modules)):
        source = frame(stream)
        folder = slash(modules[index][0]).rsplit("/", 1)[0]
        if folder not in folders:
            folders[folder] = names(folder)
        here = folders[folder] | here_names
        reads.names = here
        if not source:
            continue
        # Most modules name nothing beside them nor the console: those are not parsed,
        # and in the others only the statements that may are walked. A file in another
        # encoding is walked whole.
        words = [name.encode("utf-8", "surrogateescape") for name in here
                 if not name.endswith((".py", ".pyw", ".pyc")) and name != "__pycache__"]
        words += [b"input", b"std", b"sys"]
        whole = b"coding" in source[:400]
        if not whole and not any(word in source for word in words):
            continue
        try:
            tree = ast.parse(source, filename=modules[index][0])
        except (SyntaxError, ValueError, MemoryError, RecursionError, UnicodeDecodeError):
            continue
        reads.scan(index, tree, None if whole else lines_of(source, words))
    # In the order of the modules and of their lines, as a reader goes.
    strings = sorted(reads.strings, key=lambda entry: entry[:2])
    console = sorted(entry[:3] for entry in reads.console
                     if entry[3] not in reads.handled and not has_console)
    put_places(out, beside(strings, modules, datas, outside, spec, working)[:MOST])
    put_places(out, console[:MOST])
    out.flush()


main()

"""Writes keyed archives for test fixtures, as the old single-file libraries were written.

Describe the root with Obj, URL and Python values and call write(path, root):
- Obj('VLFolder', {'name': 'Feeds', 'items': [...]}) is an archived object; the same Obj used twice is
  archived once and referenced twice, and an Obj may refer back to itself.
- Under an Obj's keys, ints, floats and bools are stored inline and None as the "$null" reference.
- Strings are stored once in "$objects"; lists and dicts become NSArray and NSDictionary objects whose
  elements are references, numbers included.
- Raw(value) stores value as it stands under a key: for archives that break the rules.
"""

import plistlib


class Obj:
    def __init__(self, classname, fields=None, chain=None):
        self.classname = classname
        self.fields = fields if fields is not None else {}
        self.chain = chain if chain is not None else [classname, 'NSObject']


class URL:
    def __init__(self, relative):
        self.relative = relative


class Raw:
    def __init__(self, value):
        self.value = value


class _Archiver:
    def __init__(self):
        self.objects = ['$null']
        self.shared = {}
        self.classes = {}
        self.strings = {}

    def class_uid(self, name, chain):
        if name not in self.classes:
            self.objects.append({'$classname': name, '$classes': chain})
            self.classes[name] = plistlib.UID(len(self.objects) - 1)
        return self.classes[name]

    def new_slot(self, key):
        self.objects.append(None)
        uid = plistlib.UID(len(self.objects) - 1)
        if key is not None:
            self.shared[key] = uid
        return uid

    def ref(self, value):
        if value is None:
            return plistlib.UID(0)
        if isinstance(value, Raw):
            return value.value
        if isinstance(value, str):
            if value not in self.strings:
                self.objects.append(value)
                self.strings[value] = plistlib.UID(len(self.objects) - 1)
            return self.strings[value]
        if isinstance(value, (bool, int, float)):
            self.objects.append(value)
            return plistlib.UID(len(self.objects) - 1)
        if id(value) in self.shared:
            return self.shared[id(value)]
        uid = self.new_slot(id(value))
        if isinstance(value, Obj):
            entry = {'$class': self.class_uid(value.classname, value.chain)}
            for key, field in value.fields.items():
                inline = isinstance(field, (bool, int, float)) or isinstance(field, Raw)
                entry[key] = field.value if isinstance(field, Raw) else (field if inline else self.ref(field))
        elif isinstance(value, URL):
            entry = {'$class': self.class_uid('NSURL', ['NSURL', 'NSObject']),
                     'NS.base': plistlib.UID(0), 'NS.relative': self.ref(value.relative)}
        elif isinstance(value, list):
            entry = {'$class': self.class_uid('NSArray', ['NSArray', 'NSObject']),
                     'NS.objects': [self.ref(element) for element in value]}
        elif isinstance(value, dict):
            entry = {'$class': self.class_uid('NSDictionary', ['NSDictionary', 'NSObject']),
                     'NS.keys': [self.ref(key) for key in value],
                     'NS.objects': [self.ref(element) for element in value.values()]}
        else:
            raise TypeError('cannot archive %r' % (value,))
        self.objects[uid.data] = entry
        return uid


def archive(root):
    """The archive's property list, root under "$top"."root"."""
    archiver = _Archiver()
    top = {'root': archiver.ref(root)}
    return {'$archiver': 'NSKeyedArchiver', '$version': 100000, '$top': top, '$objects': archiver.objects}


def write(path, root):
    with open(path, 'wb') as file:
        plistlib.dump(archive(root), file, fmt=plistlib.FMT_BINARY)

// The Store port's glue: localStorage behind four functions (see web/store.cpp).
// Any exception (no storage, quota exceeded, access denied) becomes a failure result.
mergeInto(LibraryManager.library, {
  $zlStore: {
    text: function (ptr, length) {
      return UTF8ToString(ptr, length);
    },
    // Copies a JS text into a new UTF-8 buffer from zl_store_alloc (the C++ side frees it); gives the pointer, writes the length.
    give: function (text, lengthPtr) {
      var bytes = lengthBytesUTF8(text);
      var ptr = _zl_store_alloc(bytes + 1);
      if (!ptr) return 0;
      stringToUTF8(text, ptr, bytes + 1);
      HEAP32[lengthPtr >> 2] = bytes;
      return ptr;
    },
  },

  zl_store_get__deps: ['$zlStore'],
  zl_store_get: function (key, keyLength, textPtr, lengthPtr) {
    var value;
    try {
      value = window.localStorage.getItem(zlStore.text(key, keyLength));
    } catch (e) {
      return -1;
    }
    if (value === null) return 0;
    var ptr = zlStore.give(value, lengthPtr);
    if (!ptr) return -1;
    HEAP32[textPtr >> 2] = ptr;
    return 1;
  },

  zl_store_set__deps: ['$zlStore'],
  zl_store_set: function (key, keyLength, text, textLength) {
    try {
      window.localStorage.setItem(zlStore.text(key, keyLength), zlStore.text(text, textLength));
      return 1;
    } catch (e) {
      return 0;
    }
  },

  zl_store_remove__deps: ['$zlStore'],
  zl_store_remove: function (key, keyLength) {
    try {
      window.localStorage.removeItem(zlStore.text(key, keyLength));
      return 1;
    } catch (e) {
      return 0;
    }
  },

  zl_store_keys__deps: ['$zlStore'],
  zl_store_keys: function (lengthPtr) {
    var keys = [];
    try {
      var storage = window.localStorage;
      for (var i = 0; i < storage.length; i++) keys.push(storage.key(i));
    } catch (e) {
      return 0;
    }
    return zlStore.give(JSON.stringify(keys), lengthPtr);
  },
});
